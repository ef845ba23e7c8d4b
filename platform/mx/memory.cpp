// Memory the library hands out. Every block is on the books: mxFree of
// anything else is a fault, and what a call leaves behind is freed when it
// returns, as the real host does.
#include <cstdlib>
#include <unordered_map>

#include "array.h"

using namespace mx_detail;

namespace {

struct Block {
  bool text;
  bool madeInCall;
};

std::unordered_map<void*, Block>& blocks() {
  static std::unordered_map<void*, Block> instance;
  return instance;
}

void* remember(const char* caller, void* p, bool text) {
  if (p == nullptr) {
    fault(caller, "out of memory");
    return nullptr;
  }
  blocks().emplace(p, Block{text, activeCall() != nullptr});
  ++(text ? counts().textsMade : counts().blocksMade);
  return p;
}

}  // namespace

namespace mx_detail {

char* newText(std::size_t bytes) {
  return static_cast<char*>(remember("mxArrayToString", std::malloc(bytes), true));
}

void reclaimCallMemory() {
  for (auto it = blocks().begin(); it != blocks().end();) {
    if (it->second.madeInCall) {
      std::free(it->first);
      ++counts().memoryReclaimed;
      it = blocks().erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace mx_detail

extern "C" {

void* mxMalloc(size_t n) {
  // A zero-byte request still gives a block of its own, as the real host does.
  return remember("mxMalloc", std::malloc(n > 0 ? n : 1), false);
}

void* mxCalloc(size_t n, size_t size) {
  return remember("mxCalloc", std::calloc(n > 0 ? n : 1, size > 0 ? size : 1), false);
}

void mxFree(void* ptr) {
  if (ptr == nullptr) return;
  const auto it = blocks().find(ptr);
  if (it == blocks().end()) {
    fault("mxFree", "memory not from the library, or freed before");
    return;
  }
  ++(it->second.text ? counts().textsFreed : counts().blocksFreed);
  blocks().erase(it);
  std::free(ptr);
}

}  // extern "C"
