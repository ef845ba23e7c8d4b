// The array's layout and the bookkeeping every library function goes
// through. Internal to the library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "matrix.h"

struct mx_array {
  std::uint32_t magic;
  mxClassID classId;
  bool input = false;       // a root input of the running call: read only
  bool madeInCall = false;  // made during the running call
  mwSize ndim = 2;          // at least 2, no trailing singletons beyond 2
  mwSize shape[2] = {0, 0};
  std::unique_ptr<mwSize[]> wideShape;  // every extent when ndim > 2
  mwSize count = 0;                     // number of elements
  // Numeric, logical and char data; for cell and struct arrays the element
  // slots (count, or count times the fields, for a struct).
  void* data = nullptr;
  alignas(8) unsigned char small[8] = {};  // the data itself when it fits
  mxArray* parent = nullptr;  // the cell or struct holding it
  std::unique_ptr<std::vector<std::string>> fields;

  const mwSize* dims() const { return ndim > 2 ? wideShape.get() : shape; }
  mxArray** slots() const { return static_cast<mxArray**>(data); }
  std::size_t slotCount() const { return fields ? count * fields->size() : count; }
};

namespace mx_detail {

constexpr std::uint32_t liveMagic = 0x6d784172;
constexpr std::uint32_t deadMagic = 0x64656164;

bool isNumericClass(mxClassID id);
std::size_t elementSize(mxClassID id);

// Makes an array of the class and extents; data zeroed, cells unset.
// Returns nullptr (with a fault) when the size overflows or memory runs out.
mxArray* make(const char* caller, mxClassID id, mwSize ndim, const mwSize* dims,
              std::size_t fieldCount = 0);
mxArray* make2(const char* caller, mxClassID id, mwSize m, mwSize n);
mxArray* duplicate(const mxArray* source);
// Frees the array and everything it holds.
void destroy(mxArray* array);

// True for a live array; otherwise records a fault naming the caller.
bool check(const char* caller, const mxArray* array);
// True when the array belongs to an input of the running call.
bool readOnly(const mxArray* array);

void fault(const char* caller, const std::string& what);
mx_host::Counts& counts();
std::size_t& liveCount();

// The running host call, if any.
struct CallFrame {
  std::vector<mxArray*> made;
  std::vector<mxArray*> tombstones;  // freed during the call; kept to catch later use
};
CallFrame* activeCall();
void setActiveCall(CallFrame* frame);
void purgeTombstones(CallFrame& frame);

// Library memory (mxMalloc, mxCalloc, mxArrayToString results).
char* newText(std::size_t bytes);
void reclaimCallMemory();

// UTF-8 <-> UTF-16; invalid input becomes U+FFFD.
std::u16string widen(const char* utf8);
std::string narrow(const mxChar* text, std::size_t length);

}  // namespace mx_detail
