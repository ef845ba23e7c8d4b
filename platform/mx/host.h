// The in-process test host: calls the linked mexFunction the way MATLAB does
// and keeps the books on what the array library was asked to do.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "mex.h"

namespace mx_host {

// What the array library did; the host keeps running totals and each call
// gets the part that happened during it.
struct Counts {
  std::size_t arraysMade = 0;       // every array, elements included
  std::size_t arraysFreed = 0;      // by mxDestroyArray or by the host
  std::size_t arraysReclaimed = 0;  // freed by the host when a call returned
  std::size_t textsMade = 0;        // mxArrayToString results
  std::size_t textsFreed = 0;       // ... given back with mxFree
  std::size_t blocksMade = 0;       // mxMalloc / mxCalloc
  std::size_t blocksFreed = 0;      // ... given back with mxFree
  std::size_t memoryReclaimed = 0;  // texts and blocks freed by the host when a call returned
  std::size_t pastEndReads = 0;     // mxGetCell beyond the last element
};

struct ArrayDeleter {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// What one call handed back, as MATLAB receives it: an element the callee
// left unset in a returned cell or struct is []. Owns the outputs and frees
// them when destroyed.
class CallResult {
 public:
  CallResult(CallResult&&) noexcept = default;
  CallResult& operator=(CallResult&&) noexcept = default;
  ~CallResult() = default;

  // max(nlhs, 1): the slots the callee was given.
  std::size_t slots() const { return outputs_.size(); }
  // The array stored into slot k, or nullptr when the slot stayed unassigned
  // (also for k beyond the slots).
  const mxArray* output(std::size_t k) const;
  // Takes slot k's array over; the slot reads unassigned afterwards.
  Array take(std::size_t k);

  const Counts& counts() const { return counts_; }
  // Calls the real host would have answered with an error, and breaches of
  // the calling convention (inputs changed, slots overrun, exceptions).
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  friend CallResult call(int nlhs, const std::vector<const mxArray*>& inputs);
  CallResult() = default;
  std::vector<Array> outputs_;
  Counts counts_;
  std::vector<std::string> faults_;
};

// Calls mexFunction with nlhs and the inputs, which it must only read. Every
// array and every piece of library memory made during the call and not
// handed back through a slot is freed when it returns. Inputs must be whole
// MATLAB values: an unset cell element in an input is a fault.
CallResult call(int nlhs, const std::vector<const mxArray*>& inputs);

// Totals since the last reset, calls and test code alike.
const Counts& totals();
const std::vector<std::string>& faults();
void resetTotals();
// Arrays alive right now, outside the host's own bookkeeping.
std::size_t liveArrays();

// An element of a test table: a number, a text, a logical, an empty array,
// or an array of the test's own (adopted).
class Element {
 public:
  Element();  // [] (0-by-0 double)
  Element(double value);
  Element(int value);
  Element(bool value);
  Element(const char* text);
  Element(const std::string& text);
  Element(mxArray* adopted);
  mxArray* make() const;

 private:
  enum class Kind { empty, number, logical, text, array } kind_;
  double number_ = 0;
  std::string text_;
  std::shared_ptr<mxArray> array_;
};

Array number(double value);
Array text(const std::string& utf8);
// A rows-by-columns cell matrix; the elements are listed row by row, as a
// table is written.
Array cellMatrix(mwSize rows, mwSize columns, std::initializer_list<Element> rowByRow);

// Reading without touching the books.
std::string textOf(const mxArray* charArray);  // UTF-8, column-major
// A short MATLAB-like rendering: 1, 'abc', true, int8(7), [], zeros(0x3),
// [1 2;3 4], {1,'a';[],true}, struct(1x1), <unassigned>.
std::string describe(const mxArray* array);

}  // namespace mx_host
