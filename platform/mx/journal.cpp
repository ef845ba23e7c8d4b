// The host's books: totals, faults, the running call, and the validity
// checks that turn misuse into a recorded fault instead of a crash.
#include "array.h"

namespace mx_detail {
namespace {

struct Journal {
  mx_host::Counts counts;
  std::vector<std::string> faults;
  std::size_t live = 0;  // not reset with the totals
  CallFrame* call = nullptr;
};

Journal& journal() {
  static Journal instance;
  return instance;
}

}  // namespace

mx_host::Counts& counts() { return journal().counts; }
std::size_t& liveCount() { return journal().live; }

void fault(const char* caller, const std::string& what) {
  journal().faults.push_back(std::string(caller) + ": " + what);
}

CallFrame* activeCall() { return journal().call; }
void setActiveCall(CallFrame* frame) { journal().call = frame; }

bool check(const char* caller, const mxArray* array) {
  if (array == nullptr) {
    fault(caller, "null array");
    return false;
  }
  // Freed arrays keep their header until the call ends, so this read is safe
  // for them; outside a call, a freed array is gone and cannot be recognised.
  if (array->magic == deadMagic) {
    fault(caller, "array used after it was destroyed");
    return false;
  }
  if (array->magic != liveMagic) {
    fault(caller, "not an array");
    return false;
  }
  return true;
}

bool readOnly(const mxArray* array) {
  while (array->parent != nullptr) array = array->parent;
  return array->input;
}

}  // namespace mx_detail

namespace mx_host {

const Counts& totals() { return mx_detail::journal().counts; }
const std::vector<std::string>& faults() { return mx_detail::journal().faults; }

void resetTotals() {
  mx_detail::journal().counts = Counts{};
  mx_detail::journal().faults.clear();
}

std::size_t liveArrays() { return mx_detail::liveCount(); }

}  // namespace mx_host
