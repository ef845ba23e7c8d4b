/*
 * Tests the mx_host harness by linking a mexFunction that forwards to a swappable lambda, then
 * driving it through mx_host::call and checking output slots, counts, recorded faults and live
 * arrays. Each test installs `body` before calling. The fixture resets the totals and records the
 * live-array count in SetUp. TearDown clears `body` and expects the live count back at that
 * baseline, so every array a test makes must be released by the time the test ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "mx/host.h"

namespace {

// What the linked mexFunction does in the current test.
std::function<void(int, mxArray**, int, const mxArray**)> body;

}  // namespace

// The harness calls this exported entry point, which runs whatever lambda the current test stored
// in body, so body must be set before any mx_host::call.
extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  body(nlhs, plhs, nrhs, prhs);
}

namespace {

class MxHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // Totals are reset first so that the counts a test checks cover only its own work, and the
    // baseline is read after that reset.
    mx_host::resetTotals();
    baseline_ = mx_host::liveArrays();
  }
  void TearDown() override {
    // Clearing body means a later call cannot run a lambda whose captured locals have already gone
    // out of scope.
    body = nullptr;
    // Arrays and CallResults are destroyed when the test body ends, before TearDown runs, so any
    // surplus here is something still held alive.
    EXPECT_EQ(mx_host::liveArrays(), baseline_) << "arrays left alive";
  }
  std::size_t baseline_ = 0;
};

TEST_F(MxHost, GivesMaxOfNlhsAndOneSlotsThatStartUnassigned) {
  // The expected slot count is max(nlhs, 1): nlhs 0 gives 1 slot, 1 gives 1, and 3 gives 3.
  for (int nlhs : {0, 1, 3}) {
    SCOPED_TRACE(nlhs);
    // The -1 starting values show whether body ran at all.
    int seenNlhs = -1, seenNrhs = -1;
    bool allNull = false;
    body = [&](int n, mxArray** plhs, int nrhs, const mxArray**) {
      seenNlhs = n;
      seenNrhs = nrhs;
      allNull = true;
      for (int k = 0; k < std::max(n, 1); ++k) allNull = allNull && plhs[k] == nullptr;
      plhs[0] = mxCreateDoubleScalar(1);  // slot 0 exists even for nlhs 0
    };
    mx_host::Array input(mxCreateDoubleScalar(0));
    // The same input is passed twice so that nrhs is 2.
    mx_host::CallResult r = mx_host::call(nlhs, {input.get(), input.get()});
    EXPECT_EQ(seenNlhs, nlhs);
    EXPECT_EQ(seenNrhs, 2);
    EXPECT_TRUE(allNull);
    EXPECT_EQ(r.slots(), static_cast<std::size_t>(std::max(nlhs, 1)));
    EXPECT_EQ(mx_host::describe(r.output(0)), "1");
    // The loop runs up to and including slots(), so it also checks that reading one index past the
    // last slot gives nullptr.
    for (std::size_t k = 1; k <= r.slots(); ++k) EXPECT_EQ(r.output(k), nullptr);
    EXPECT_TRUE(r.faults().empty());
  }
}

// Expected totals: 2 arrays for status and its text, 1 for the matrix, 3 for the two-element cell,
// and 1 for the new scalar, giving 7 made. The 5 reclaimed are the matrix, the spare cell, its two
// current elements and the displaced one. The 2 memory blocks reclaimed are the unfreed text and
// the mxMalloc block.
TEST_F(MxHost, FreesWhatTheCallMadeAndDidNotHandBack) {
  body = [](int, mxArray** plhs, int, const mxArray** prhs) {
    mxArray* status = mxCreateCellMatrix(1, 1);
    mxSetCell(status, 0, mxCreateString("Success"));
    mxCreateDoubleMatrix(10, 10, mxREAL);                 // forgotten
    mxArray* spare = mx_host::cellMatrix(1, 2, {1, 2}).release();  // forgotten, with elements
    mxSetCell(spare, 0, mxCreateScalarDouble(3));          // the displaced element too
    mxArrayToString(prhs[0]);                              // never freed
    mxFree(mxArrayToString(prhs[0]));
    mxMalloc(8);                                           // never freed
    plhs[0] = status;
  };
  mx_host::Array name(mxCreateString("book.xlsx"));
  mx_host::CallResult r = mx_host::call(1, {name.get()});
  EXPECT_EQ(mx_host::describe(r.output(0)), "{'Success'}");
  const mx_host::Counts& c = r.counts();
  EXPECT_EQ(c.arraysMade, 2u + 1u + 3u + 1u);
  EXPECT_EQ(c.arraysReclaimed, 5u);
  EXPECT_EQ(c.arraysFreed, 5u);
  EXPECT_EQ(c.textsMade, 2u);
  EXPECT_EQ(c.textsFreed, 1u);
  EXPECT_EQ(c.blocksMade, 1u);
  EXPECT_EQ(c.memoryReclaimed, 2u);
  EXPECT_TRUE(r.faults().empty());
  // Only the input and the status cell with its string are still alive after the call.
  EXPECT_EQ(mx_host::liveArrays(), baseline_ + 1 + 2);  // the input, and status with its text
}

TEST_F(MxHost, UnassignedSlotsStayUnassigned) {
  body = [](int, mxArray** plhs, int, const mxArray**) { plhs[2] = mxCreateString("third"); };
  mx_host::CallResult r = mx_host::call(3, {});
  EXPECT_EQ(r.output(0), nullptr);
  EXPECT_EQ(r.output(1), nullptr);
  EXPECT_EQ(mx_host::describe(r.output(2)), "'third'");
  // take moves slot 2 out of the result, which leaves that slot unassigned.
  mx_host::Array taken = r.take(2);
  EXPECT_EQ(r.output(2), nullptr);
  EXPECT_EQ(mx_host::describe(taken.get()), "'third'");
}

// Each case changes the input in a different way. Every case must give exactly one fault and leave
// the input still a cell. The last case makes no mx call, so its fault names mexFunction and
// reports the input as changed.
TEST_F(MxHost, InputsAreReadOnly) {
  const struct {
    const char* name;
    std::function<void(const mxArray**)> act;
    const char* fault;
  } cases[] = {
      {"set a cell", [](const mxArray** prhs) {
         mxSetCell(const_cast<mxArray*>(prhs[0]), 0, mxCreateDoubleScalar(9));
       }, "mxSetCell: array belongs to an input of the call"},
      {"destroy", [](const mxArray** prhs) { mxDestroyArray(const_cast<mxArray*>(prhs[0])); },
       "mxDestroyArray: array belongs to an input of the call"},
      {"destroy an element", [](const mxArray** prhs) { mxDestroyArray(mxGetCell(prhs[0], 1)); },
       "mxDestroyArray: array belongs to an input of the call"},
      {"write through the data", [](const mxArray** prhs) {
         mxGetPr(mxGetCell(prhs[0], 0))[0] = 2;
       }, "mexFunction: input 0 was changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Capturing c by reference is fine here because the call finishes within the same loop
    // iteration.
    body = [&](int, mxArray**, int, const mxArray** prhs) { c.act(prhs); };
    mx_host::Array input(mx_host::cellMatrix(1, 2, {1, "a"}));
    mx_host::CallResult r = mx_host::call(0, {input.get()});
    ASSERT_EQ(r.faults().size(), 1u);
    EXPECT_EQ(r.faults()[0], c.fault);
    EXPECT_TRUE(mxIsCell(input.get()));
    // Whatever the call made, such as the scalar in the "set a cell" case, is freed again.
    EXPECT_EQ(r.counts().arraysFreed, r.counts().arraysMade);
  }
}

// Each case breaks one rule. The call still returns with exactly one fault recorded, and none of
// the cases counts as a past-end read.
TEST_F(MxHost, FaultsAreRecordedNotFatal) {
  const struct {
    const char* name;
    std::function<void(int, mxArray**, int, const mxArray**)> act;
    const char* fault;
  } cases[] = {
      {"scalar of a cell", [](int, mxArray** plhs, int, const mxArray** prhs) {
         plhs[0] = mxCreateDoubleScalar(mxGetScalar(prhs[0]));
       }, "mxGetScalar: wrong type argument 'cell'"},
      {"use after destroy", [](int, mxArray**, int, const mxArray**) {
         mxArray* a = mxCreateDoubleScalar(1);
         mxDestroyArray(a);
         // Reading a destroyed array returns 0 and records a fault instead of crashing.
         EXPECT_EQ(mxGetM(a), 0u);
       }, "mxGetM: array used after it was destroyed"},
      {"destroyed array handed back", [](int, mxArray** plhs, int, const mxArray**) {
         plhs[0] = mxCreateDoubleScalar(1);
         mxDestroyArray(plhs[0]);
       }, "output slot 0: array used after it was destroyed"},
      {"slot beyond those given", [](int, mxArray** plhs, int, const mxArray**) {
         // With nlhs 1 only slot 0 exists, so this store lands beyond the slots given.
         plhs[1] = mxCreateDoubleScalar(1);
       }, "mexFunction: output stored into slot 1 beyond the 1 given"},
      {"exception escapes", [](int, mxArray**, int, const mxArray**) {
         mxCreateDoubleScalar(1);
         throw std::runtime_error("boom");
       }, "mexFunction: exception escaped: boom"},
      {"element handed back", [](int, mxArray** plhs, int, const mxArray** prhs) {
         plhs[0] = mxGetCell(prhs[0], 0);
       }, "output slot 0: array is owned elsewhere"},
      {"free twice", [](int, mxArray**, int, const mxArray** prhs) {
         char* t = mxArrayToString(mxGetCell(prhs[0], 0));
         mxFree(t);
         mxFree(t);
       }, "mxFree: memory not from the library, or freed before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    body = c.act;
    mx_host::Array input(mx_host::cellMatrix(1, 1, {"x"}));
    mx_host::CallResult r = mx_host::call(1, {input.get()});
    ASSERT_EQ(r.faults().size(), 1u);
    EXPECT_EQ(r.faults()[0], c.fault);
    EXPECT_EQ(r.counts().pastEndReads, 0u);
  }
}

// Returning the same input twice must give two separate copies, neither of which is the input
// itself.
TEST_F(MxHost, HandingAnInputBackGivesACopy) {
  body = [](int, mxArray** plhs, int, const mxArray** prhs) {
    plhs[0] = const_cast<mxArray*>(prhs[0]);
    plhs[1] = const_cast<mxArray*>(prhs[0]);
  };
  mx_host::Array input(mx_host::text("same"));
  mx_host::CallResult r = mx_host::call(2, {input.get()});
  EXPECT_TRUE(r.faults().empty());
  EXPECT_NE(r.output(0), input.get());
  EXPECT_NE(r.output(1), r.output(0));
  EXPECT_EQ(mx_host::describe(r.output(1)), "'same'");
}

TEST_F(MxHost, UnsetElementsAreEmptyToTheCallerAndRefusedFromIt) {
  body = [](int, mxArray** plhs, int, const mxArray**) {
    plhs[0] = mxCreateCellMatrix(1, 2);
    mxSetCell(plhs[0], 1, mxCreateCellMatrix(1, 1));
  };
  mx_host::CallResult r = mx_host::call(1, {});
  // A cell element that was never set describes as [] and reads as an empty array.
  EXPECT_EQ(mx_host::describe(r.output(0)), "{[],{[]}}");
  EXPECT_TRUE(mxIsEmpty(mxGetCell(r.output(0), 0)));
  EXPECT_TRUE(r.faults().empty());

  body = [](int, mxArray**, int, const mxArray**) {};
  mx_host::Array handMade(mxCreateCellMatrix(1, 1));
  // An input cell that still holds an unset element is refused with a fault.
  mx_host::CallResult refused = mx_host::call(0, {handMade.get()});
  ASSERT_EQ(refused.faults().size(), 1u);
  EXPECT_EQ(refused.faults()[0],
            "mx_host::call: input 0 holds an unset element, which MATLAB never passes");
}

TEST_F(MxHost, CountsPastEndReadsOfTheCall) {
  body = [](int, mxArray**, int, const mxArray** prhs) {
    // Indices 5 and 6 are past the end of a 5-element cell, so this loop makes 2 past-end reads.
    for (mwIndex k = 0; k < 7; ++k) mxGetCell(prhs[0], k);
  };
  mx_host::Array headers(mx_host::cellMatrix(1, 5, {"a", "b", "c", "d", "e"}));
  mx_host::CallResult r = mx_host::call(1, {headers.get()});
  EXPECT_EQ(r.counts().pastEndReads, 2u);
  // The totals match the per-call counts because SetUp reset them.
  EXPECT_EQ(mx_host::totals().pastEndReads, 2u);
}

}  // namespace
