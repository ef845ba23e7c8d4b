/*
 * Drives the C array API and the mx_host helpers through creation, shape and class queries, scalar
 * reads, deep copies, refused requests and library memory. The fixture resets totals and faults
 * before each test, so every fault and count assertion sees only that test's own calls. Arrays are
 * held in mx_host::Array so they are destroyed at scope end. Raw pointers built in case tables are
 * adopted one by one inside the loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "mx/host.h"

namespace {

using mx_host::Element;

class MxArrays : public ::testing::Test {
 protected:
  // Clears the counts and faults, but not the live-array count.
  void SetUp() override { mx_host::resetTotals(); }
};

// One way to build an array, with its expected class, M, N, element count and seven predicate
// answers.
struct ShapeCase {
  const char* name;
  std::function<mxArray*()> make;
  mxClassID classId;
  size_t m, n, count;
  bool empty, numeric, isChar, logical, isDouble, cell, isStruct;
};

TEST_F(MxArrays, ClassShapeAndKind) {
  // A zero middle extent gives 0 elements while keeping three extents: M is 2 and N is 0*3 = 0.
  const mwSize dims3[3] = {2, 0, 3};
  const char* fields[1] = {"a"};
  const ShapeCase cases[] = {
      {"double 2x3", [] { return mxCreateDoubleMatrix(2, 3, mxREAL); }, mxDOUBLE_CLASS, 2, 3, 6, false, true, false, false, true, false, false},
      {"double 0x3", [] { return mxCreateDoubleMatrix(0, 3, mxREAL); }, mxDOUBLE_CLASS, 0, 3, 0, true, true, false, false, true, false, false},
      {"double 3x0", [] { return mxCreateDoubleMatrix(3, 0, mxREAL); }, mxDOUBLE_CLASS, 3, 0, 0, true, true, false, false, true, false, false},
      {"double 2x0x3", [&] { return mxCreateNumericArray(3, dims3, mxDOUBLE_CLASS, mxREAL); }, mxDOUBLE_CLASS, 2, 0, 0, true, true, false, false, true, false, false},
      {"scalar", [] { return mxCreateScalarDouble(5); }, mxDOUBLE_CLASS, 1, 1, 1, false, true, false, false, true, false, false},
      {"int8", [] { return mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL); }, mxINT8_CLASS, 1, 1, 1, false, true, false, false, false, false, false},
      {"single", [] { return mxCreateNumericMatrix(2, 2, mxSINGLE_CLASS, mxREAL); }, mxSINGLE_CLASS, 2, 2, 4, false, true, false, false, false, false, false},
      {"uint64", [] { return mxCreateNumericMatrix(1, 2, mxUINT64_CLASS, mxREAL); }, mxUINT64_CLASS, 1, 2, 2, false, true, false, false, false, false, false},
      {"logical", [] { return mxCreateLogicalScalar(true); }, mxLOGICAL_CLASS, 1, 1, 1, false, false, false, true, false, false, false},
      {"logical 0x2", [] { return mxCreateLogicalMatrix(0, 2); }, mxLOGICAL_CLASS, 0, 2, 0, true, false, false, true, false, false, false},
      {"char", [] { return mxCreateString("abc"); }, mxCHAR_CLASS, 1, 3, 3, false, false, true, false, false, false, false},
      {"char empty", [] { return mxCreateString(""); }, mxCHAR_CLASS, 0, 0, 0, true, false, true, false, false, false, false},
      {"cell 0x2", [] { return mxCreateCellMatrix(0, 2); }, mxCELL_CLASS, 0, 2, 0, true, false, false, false, false, true, false},
      {"cell 2x1", [] { return mxCreateCellMatrix(2, 1); }, mxCELL_CLASS, 2, 1, 2, false, false, false, false, false, true, false},
      {"struct 1x1", [&] { return mxCreateStructMatrix(1, 1, 1, fields); }, mxSTRUCT_CLASS, 1, 1, 1, false, false, false, false, false, false, true},
      {"struct 0x0", [&] { return mxCreateStructMatrix(0, 0, 1, fields); }, mxSTRUCT_CLASS, 0, 0, 0, true, false, false, false, false, false, true},
  };
  // SCOPED_TRACE names the failing case in every assertion inside the loop.
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    mx_host::Array a(c.make());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mxGetClassID(a.get()), c.classId);
    EXPECT_EQ(mxGetM(a.get()), c.m);
    EXPECT_EQ(mxGetN(a.get()), c.n);
    EXPECT_EQ(mxGetNumberOfElements(a.get()), c.count);
    EXPECT_EQ(mxIsEmpty(a.get()), c.empty);
    EXPECT_EQ(mxIsNumeric(a.get()), c.numeric);
    EXPECT_EQ(mxIsChar(a.get()), c.isChar);
    EXPECT_EQ(mxIsLogical(a.get()), c.logical);
    EXPECT_EQ(mxIsDouble(a.get()), c.isDouble);
    EXPECT_EQ(mxIsCell(a.get()), c.cell);
    EXPECT_EQ(mxIsStruct(a.get()), c.isStruct);
  }
  // Valid arrays must pass every query without a single fault.
  EXPECT_TRUE(mx_host::faults().empty());
}

TEST_F(MxArrays, DimensionsFollowTheLibrarysShapeRules) {
  const mwSize d[3] = {2, 3, 4};
  mx_host::Array cube(mxCreateCellArray(3, d));
  EXPECT_EQ(mxGetNumberOfDimensions(cube.get()), 3u);
  EXPECT_EQ(mxGetM(cube.get()), 2u);
  EXPECT_EQ(mxGetN(cube.get()), 12u);  // the extents after the first, folded
  EXPECT_EQ(mxGetNumberOfElements(cube.get()), 24u);
  EXPECT_EQ(mxGetDimensions(cube.get())[2], 4u);

  // Trailing 1s are dropped, so this 4-extent request becomes 2-d.
  const mwSize trailing[4] = {2, 3, 1, 1};
  mx_host::Array flat(mxCreateNumericArray(4, trailing, mxDOUBLE_CLASS, mxREAL));
  EXPECT_EQ(mxGetNumberOfDimensions(flat.get()), 2u);

  const mwSize one[1] = {2};
  mx_host::Array column(mxCreateCellArray(1, one));
  EXPECT_EQ(mxGetM(column.get()), 2u);
  EXPECT_EQ(mxGetN(column.get()), 1u);

  // With no extents the dims pointer is ignored and the result is 0-by-0.
  mx_host::Array none(mxCreateCellArray(0, one));
  EXPECT_EQ(mxGetM(none.get()), 0u);
  EXPECT_EQ(mxGetN(none.get()), 0u);
}

TEST_F(MxArrays, ScalarIsTheFirstElementAsADouble) {
  mx_host::Array int8(mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL));
  *static_cast<signed char*>(mxGetData(int8.get())) = -7;
  mx_host::Array row(mxCreateDoubleMatrix(1, 3, mxREAL));
  mxGetPr(row.get())[0] = 4;
  mxGetPr(row.get())[1] = 5;
  mx_host::Array u64(mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL));
  *static_cast<unsigned long long*>(mxGetData(u64.get())) = 1ULL << 40;

  // Each case holds a raw array that the loop adopts. int8, row and u64 are duplicated so they
  // stay with their own holders.
  const struct {
    const char* name;
    mxArray* array;
    double expected;
  } cases[] = {
      {"char", mx_host::text("A").release(), 65},
      {"char, first of two rows", [] { const char* r[2] = {"xy", "zw"}; return mxCreateCharMatrixFromStrings(2, r); }(), 'x'},
      {"logical true", mxCreateLogicalScalar(true), 1},
      {"logical false", mxCreateLogicalScalar(false), 0},
      {"int8", mxDuplicateArray(int8.get()), -7},
      {"double row", mxDuplicateArray(row.get()), 4},
      {"uint64", mxDuplicateArray(u64.get()), 1099511627776.0},
      {"NaN", mxCreateDoubleScalar(mxGetNaN()), mxGetNaN()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mx_host::Array owned(c.array);
    const double x = mxGetScalar(owned.get());
    // NaN never equals itself, so it is checked with mxIsNaN instead of EXPECT_EQ.
    if (mxIsNaN(c.expected)) {
      EXPECT_TRUE(mxIsNaN(x));
    } else {
      EXPECT_EQ(x, c.expected);
    }
  }
  EXPECT_TRUE(mx_host::faults().empty());
}

TEST_F(MxArrays, ScalarOfEmptyCellOrStructIsAFault) {
  const char* fields[1] = {"a"};
  const struct {
    const char* name;
    mxArray* array;
  } cases[] = {
      {"double 0x0", mxCreateDoubleMatrix(0, 0, mxREAL)},
      {"double 0x3", mxCreateDoubleMatrix(0, 3, mxREAL)},
      {"char ''", mxCreateString("")},
      {"logical 0x0", mxCreateLogicalMatrix(0, 0)},
      {"cell {1}", mx_host::cellMatrix(1, 1, {1}).release()},
      {"struct 1x1", mxCreateStructMatrix(1, 1, 1, fields)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset per case so exactly one fault is expected. rfind(prefix, 0) == 0 checks that it starts
    // with the caller's name.
    mx_host::resetTotals();
    mx_host::Array owned(c.array);
    EXPECT_EQ(mxGetScalar(owned.get()), 0.0);
    ASSERT_EQ(mx_host::faults().size(), 1u);
    EXPECT_EQ(mx_host::faults()[0].rfind("mxGetScalar: ", 0), 0u) << mx_host::faults()[0];
  }
}

TEST_F(MxArrays, NumericDataIsZeroedAndDuplicatesAreDeep) {
  mx_host::Array a(mxCreateDoubleMatrix(2, 2, mxREAL));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(mxGetPr(a.get())[k], 0.0);
  mxGetPr(a.get())[3] = 9;
  // The Element adopts one duplicate and cellMatrix stores a further duplicate of it.
  mx_host::Array nested(mx_host::cellMatrix(1, 2, {Element(mxDuplicateArray(a.get())), "t"}));
  mx_host::Array copy(mxDuplicateArray(nested.get()));
  // The original's element is changed after the copy, so copy must still show 9 and 0s.
  mxGetPr(mxGetCell(nested.get(), 0))[3] = 1;
  EXPECT_EQ(mx_host::describe(copy.get()), "{[0 0;0 9],'t'}");
  EXPECT_NE(mxGetCell(copy.get(), 1), mxGetCell(nested.get(), 1));
}

// Five refusals: complex data, char or cell through the numeric creators, a size whose product
// SIZE_MAX / 2 * 4 overflows, and a repeated field name.
TEST_F(MxArrays, RefusedRequestsGiveNullAndAFault) {
  const mwSize d[2] = {1, 1};
  EXPECT_EQ(mxCreateDoubleMatrix(1, 1, mxCOMPLEX), nullptr);
  EXPECT_EQ(mxCreateNumericMatrix(1, 1, mxCHAR_CLASS, mxREAL), nullptr);
  EXPECT_EQ(mxCreateNumericArray(2, d, mxCELL_CLASS, mxREAL), nullptr);
  EXPECT_EQ(mxCreateDoubleMatrix(SIZE_MAX / 2, 4, mxREAL), nullptr);
  const char* twice[2] = {"a", "a"};
  EXPECT_EQ(mxCreateStructMatrix(1, 1, 2, twice), nullptr);
  EXPECT_EQ(mx_host::faults().size(), 5u);

  // Three more faults: mxGetPr on a cell, and two null arrays.
  mx_host::resetTotals();
  mx_host::Array cell(mxCreateCellMatrix(1, 1));
  EXPECT_EQ(mxGetPr(cell.get()), nullptr);
  EXPECT_EQ(mxGetM(nullptr), 0u);
  EXPECT_FALSE(mxIsEmpty(nullptr));
  EXPECT_EQ(mx_host::faults().size(), 3u);
}

TEST_F(MxArrays, NotANumberAndInfinity) {
  EXPECT_TRUE(mxIsNaN(mxGetNaN()));
  EXPECT_TRUE(mxIsInf(mxGetInf()));
  EXPECT_TRUE(mxIsInf(-mxGetInf()));
  EXPECT_FALSE(mxIsNaN(mxGetInf()));
  // 1e308 is still finite.
  EXPECT_FALSE(mxIsInf(1e308));
}

TEST_F(MxArrays, LibraryMemoryIsOnTheBooks) {
  void* block = mxMalloc(16);
  void* zeroed = mxCalloc(4, 8);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<double*>(zeroed)[i], 0.0);
  mxFree(block);
  mxFree(zeroed);
  // mxFree of null returns at once without counting.
  mxFree(nullptr);
  EXPECT_EQ(mx_host::totals().blocksMade, 2u);
  EXPECT_EQ(mx_host::totals().blocksFreed, 2u);
  EXPECT_TRUE(mx_host::faults().empty());

  int notOurs = 0;
  // A local's address is not in the books, so mxFree refuses it with a fault.
  mxFree(&notOurs);
  ASSERT_EQ(mx_host::faults().size(), 1u);
}

}  // namespace
