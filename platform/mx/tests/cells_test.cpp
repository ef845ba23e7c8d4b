/*
 * Tests cell arrays through mxCreateCellMatrix, mxGetCell and mxSetCell: ownership of elements,
 * reads past the end, replacement, refusals and the row-by-row table helper. The fixture resets
 * faults and records the live-array count as a baseline, because resetTotals leaves that count
 * alone. Assertions compare against the baseline and read contents through mx_host::describe.
 */
#include <gtest/gtest.h>

#include <functional>

#include "mx/host.h"

namespace {

class MxCells : public ::testing::Test {
 protected:
  void SetUp() override {
    mx_host::resetTotals();
    baseline_ = mx_host::liveArrays();
  }
  std::size_t baseline_ = 0;
};

TEST_F(MxCells, ElementsStartUnsetAndAreOwnedByTheCell) {
  {
    mx_host::Array cell(mxCreateCellMatrix(2, 2));
    EXPECT_EQ(mxGetCell(cell.get(), 3), nullptr);
    mxArray* element = mxCreateString("x");
    mxSetCell(cell.get(), 3, element);
    EXPECT_EQ(mxGetCell(cell.get(), 3), element);
    // The cell and the string it now holds.
    EXPECT_EQ(mx_host::liveArrays(), baseline_ + 2);
  }
  EXPECT_EQ(mx_host::liveArrays(), baseline_);  // the element went with the cell
  EXPECT_TRUE(mx_host::faults().empty());
}

TEST_F(MxCells, ReadsPastTheEndAreCountedAndGiveNull) {
  mx_host::Array cell(mx_host::cellMatrix(1, 2, {1, 2}));
  EXPECT_NE(mxGetCell(cell.get(), 1), nullptr);
  // Past-end reads give null and are tallied, with no fault.
  EXPECT_EQ(mxGetCell(cell.get(), 2), nullptr);
  EXPECT_EQ(mxGetCell(cell.get(), 1000), nullptr);
  EXPECT_EQ(mx_host::totals().pastEndReads, 2u);
  EXPECT_TRUE(mx_host::faults().empty());
}

TEST_F(MxCells, ReplacedElementIsLeftToItsMaker) {
  mx_host::Array cell(mxCreateCellMatrix(1, 1));
  mxArray* first = mxCreateString("first");
  mxSetCell(cell.get(), 0, first);
  // Replacing slot 0 leaves first alive and detached. mxDestroyArray would fault on it if its
  // parent were still set.
  mxSetCell(cell.get(), 0, mxCreateScalarDouble(2));
  // Still a valid, free-standing array; the cell no longer frees it.
  EXPECT_EQ(mx_host::textOf(first), "first");
  mxDestroyArray(first);
  EXPECT_EQ(mx_host::describe(cell.get()), "{2}");
  EXPECT_TRUE(mx_host::faults().empty());
}

TEST_F(MxCells, MisuseIsAFaultAndChangesNothing) {
  mx_host::Array cell(mx_host::cellMatrix(1, 2, {1, "a"}));
  mx_host::Array other(mxCreateCellMatrix(1, 1));
  mx_host::Array number(mxCreateDoubleScalar(3));
  mxArray* element = mxGetCell(cell.get(), 0);

  const struct {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"get from a non-cell", [&] { EXPECT_EQ(mxGetCell(number.get(), 0), nullptr); }},
      {"set into a non-cell", [&] { mxSetCell(number.get(), 0, nullptr); }},
      {"set past the end", [&] { mxSetCell(other.get(), 1, mxGetCell(cell.get(), 1)); }},
      {"element of another cell", [&] { mxSetCell(other.get(), 0, element); }},
      {"cell into itself", [&] { mxSetCell(cell.get(), 0, cell.get()); }},
      {"destroy an element", [&] { mxDestroyArray(element); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mx_host::resetTotals();
    c.act();
    EXPECT_EQ(mx_host::faults().size(), 1u);
  }
  EXPECT_EQ(mx_host::describe(cell.get()), "{1,'a'}");
  // other's only slot is still unset, so it prints as [].
  EXPECT_EQ(mx_host::describe(other.get()), "{[]}");
  EXPECT_EQ(mx_host::describe(number.get()), "3");
}

TEST_F(MxCells, TableHelperFillsRowByRow) {
  mx_host::Array table(mx_host::cellMatrix(
      2, 3, {1, "a", mx_host::Element(), mxGetNaN(), mxGetInf(), true}));
  EXPECT_EQ(mxGetM(table.get()), 2u);
  EXPECT_EQ(mxGetN(table.get()), 3u);
  // Column-major: element 1 is row 2 of column 1.
  EXPECT_TRUE(mxIsNaN(mxGetScalar(mxGetCell(table.get(), 1))));
  EXPECT_TRUE(mxIsLogical(mxGetCell(table.get(), 5)));
  EXPECT_EQ(mx_host::describe(table.get()), "{1,'a',[];NaN,Inf,true}");
}

}  // namespace
