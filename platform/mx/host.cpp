// Calls the linked mexFunction the way MATLAB does: inputs that the callee
// only reads, max(nlhs, 1) output slots that start unassigned, and
// everything the call made but did not hand back freed when it returns.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "array.h"

using namespace mx_detail;

namespace {

// Extra slots past the ones given, to catch a callee that writes beyond them.
constexpr std::size_t guardSlots = 8;

// Subtracts field by field. A field added to Counts also needs a line here, or each call will
// report it as 0.
mx_host::Counts difference(const mx_host::Counts& after, const mx_host::Counts& before) {
  mx_host::Counts d;
  d.arraysMade = after.arraysMade - before.arraysMade;
  d.arraysFreed = after.arraysFreed - before.arraysFreed;
  d.arraysReclaimed = after.arraysReclaimed - before.arraysReclaimed;
  d.textsMade = after.textsMade - before.textsMade;
  d.textsFreed = after.textsFreed - before.textsFreed;
  d.blocksMade = after.blocksMade - before.blocksMade;
  d.blocksFreed = after.blocksFreed - before.blocksFreed;
  d.memoryReclaimed = after.memoryReclaimed - before.memoryReclaimed;
  d.pastEndReads = after.pastEndReads - before.pastEndReads;
  return d;
}

// A digest of an array's class, shape, data and elements, to see whether
// the callee changed an input.
class Fingerprint {
 public:
  // FNV-1a over the bytes: each byte is XORed into the hash, which is then multiplied by the
  // 64-bit FNV prime.
  void add(const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
  }
  template <typename T>
  void add(const T& value) { add(&value, sizeof value); }

  // A leading 0 or 1 byte separates an unset slot from an array, so an unset element changes the
  // digest. Field names are hashed with their terminating NUL, so {"ab","c"} differs from
  // {"a","bc"}. Cells and structs recurse into their slots; other classes hash their raw data
  // bytes.
  void addArray(const mxArray* array) {
    if (array == nullptr) {
      add(std::uint8_t{0});
      unsetElement_ = true;
      return;
    }
    add(std::uint8_t{1});
    add(array->classId);
    add(array->ndim);
    add(array->dims(), array->ndim * sizeof(mwSize));
    if (array->fields) {
      for (const std::string& name : *array->fields) add(name.c_str(), name.size() + 1);
    }
    if (array->classId == mxCELL_CLASS || array->classId == mxSTRUCT_CLASS) {
      for (std::size_t i = 0; i < array->slotCount(); ++i) addArray(array->slots()[i]);
    } else if (array->count > 0) {
      add(array->data, array->count * elementSize(array->classId));
    }
  }
  std::uint64_t value() const { return hash_; }
  bool unsetElement() const { return unsetElement_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
  bool unsetElement_ = false;
};

std::uint64_t fingerprint(const mxArray* array) {
  Fingerprint f;
  f.addArray(array);
  return f.value();
}

// MATLAB sees an unset element of a returned cell or struct as [].
void fillUnset(mxArray* array) {
  // Replaces each unset slot of a cell or struct with a 0-by-0 double whose parent is the
  // container, and descends into set slots. It runs after counts_ is taken, so these arrays never
  // appear in a call's counts.
  if (array->classId != mxCELL_CLASS && array->classId != mxSTRUCT_CLASS) return;
  for (std::size_t i = 0; i < array->slotCount(); ++i) {
    mxArray*& slot = array->slots()[i];
    if (slot == nullptr) {
      slot = make2("mx_host::call", mxDOUBLE_CLASS, 0, 0);
      if (slot != nullptr) slot->parent = array;
    } else {
      fillUnset(slot);
    }
  }
}

}  // namespace

namespace mx_host {

const mxArray* CallResult::output(std::size_t k) const {
  // Also gives nullptr for a slot that take has emptied.
  return k < outputs_.size() ? outputs_[k].get() : nullptr;
}

Array CallResult::take(std::size_t k) {
  return k < outputs_.size() ? std::move(outputs_[k]) : Array{};
}

CallResult call(int nlhs, const std::vector<const mxArray*>& inputs) {
  // Only one call at a time, because the frame is set globally through setActiveCall.
  if (activeCall() != nullptr) throw std::logic_error("mx_host::call: a call is already running");
  if (nlhs < 0) throw std::invalid_argument("mx_host::call: negative nlhs");

  // Snapshots of the totals and of the fault list's length, so the result gets only what this call
  // added.
  const Counts before = counts();
  const std::size_t faultsBefore = mx_host::faults().size();

  std::vector<std::uint64_t> prints(inputs.size());
  std::vector<mxArray*> marked;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    // The const_cast lets the input flag be set for the duration of the call. It is cleared again
    // once the call returns.
    auto* input = const_cast<mxArray*>(inputs[k]);
    // An input that is not a live array is skipped. Its print stays 0, and it is not marked as an
    // input.
    if (!check("mx_host::call input", input)) continue;
    Fingerprint f;
    f.addArray(input);
    prints[k] = f.value();
    if (f.unsetElement()) {
      fault("mx_host::call", "input " + std::to_string(k) +
                                 " holds an unset element, which MATLAB never passes");
    }
    // Only arrays not already flagged are recorded. An array passed twice is therefore marked once
    // and unmarked once.
    if (!input->input) {
      input->input = true;
      marked.push_back(input);
    }
  }

  // nlhs 0 still gets one slot. Adding the guard slots, plhs then has 9 entries.
  const std::size_t slots = static_cast<std::size_t>(std::max(nlhs, 1));
  std::vector<mxArray*> plhs(slots + guardSlots, nullptr);
  std::vector<const mxArray*> prhs(inputs);

  CallFrame frame;
  setActiveCall(&frame);
  // An escaping exception becomes a fault, so the cleanup below still runs.
  try {
    mexFunction(nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
  } catch (const std::exception& e) {
    fault("mexFunction", std::string("exception escaped: ") + e.what());
  } catch (...) {
    fault("mexFunction", "exception escaped");
  }

  for (std::size_t k = slots; k < plhs.size(); ++k) {
    if (plhs[k] != nullptr) {
      fault("mexFunction", "output stored into slot " + std::to_string(k) + " beyond the " +
                               std::to_string(slots) + " given");
    }
  }

  CallResult result;
  result.outputs_.resize(slots);
  std::vector<const mxArray*> kept;
  for (std::size_t k = 0; k < slots; ++k) {
    mxArray* out = plhs[k];
    if (out == nullptr) continue;
    const std::string slotName = "output slot " + std::to_string(k);
    if (!check(slotName.c_str(), out)) continue;
    const bool taken = std::find(kept.begin(), kept.end(), out) != kept.end();
    // A copy is made for three cases: an element of a cell or struct, an array already kept from
    // an earlier slot, or an array made before the call that is not an input. If the same array is
    // stored in slots 0 and 1, slot 1 gets the copy.
    if (out->parent != nullptr || taken || (!out->madeInCall && !out->input)) {
      // The array is owned elsewhere; the caller gets a copy of its own.
      fault(slotName.c_str(), "array is owned elsewhere");
      out = duplicate(out);
    } else if (out->input) {
      out = duplicate(out);  // handing an input back gives the caller a copy
    }
    // A copy that could not be made leaves the slot unassigned.
    if (out == nullptr) continue;
    kept.push_back(out);
    result.outputs_[k].reset(out);
  }

  // Frees each top-level array made during the call that was not handed back. Elements are
  // skipped, because they go with their container. The freed-count delta credits the container and
  // its elements to arraysReclaimed.
  for (mxArray* array : frame.made) {
    if (array->magic != liveMagic || array->parent != nullptr) continue;
    if (std::find(kept.begin(), kept.end(), array) != kept.end()) continue;
    const std::size_t freedBefore = counts().arraysFreed;
    destroy(array);
    counts().arraysReclaimed += counts().arraysFreed - freedBefore;
  }
  reclaimCallMemory();
  // Clears the made-in-call mark on the arrays that survive, so a later call treats them as made
  // before it.
  for (mxArray* array : frame.made) {
    if (array->magic == liveMagic) array->madeInCall = false;
  }
  setActiveCall(nullptr);
  purgeTombstones(frame);

  for (mxArray* input : marked) input->input = false;
  // Compares each input that is still alive with its digest from before the call. A destroyed
  // input is not compared.
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k] != nullptr && inputs[k]->magic == liveMagic &&
        fingerprint(inputs[k]) != prints[k]) {
      fault("mexFunction", "input " + std::to_string(k) + " was changed");
    }
  }

  // Taken before fillUnset adds its placeholder arrays.
  result.counts_ = difference(counts(), before);
  const auto& all = mx_host::faults();
  result.faults_.assign(all.begin() + static_cast<std::ptrdiff_t>(faultsBefore), all.end());
  for (const Array& out : result.outputs_) {
    if (out) fillUnset(out.get());
  }
  return result;
}

}  // namespace mx_host
