// The loader's test hooks: armed results and a reported size.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "picture/injected_results.h"
#include "picture/testing.h"

namespace {

struct ArmedResult {
    const picture_testing::FailingCall* owner;
    std::string call;
    HRESULT result;
};

struct SizeOverride {
    const picture_testing::HimetricSizeOverride* owner;
    LONG width;
    LONG height;
};

std::mutex hooksMutex;
std::vector<ArmedResult> armedResults;
std::vector<SizeOverride> sizeOverrides;

}  // namespace

namespace picture_detail {

bool InjectedResult(const char* call, HRESULT& result) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    auto armed = std::find_if(armedResults.rbegin(), armedResults.rend(),
                              [call](const ArmedResult& a) { return a.call == call; });
    if (armed == armedResults.rend()) return false;
    result = armed->result;
    return true;
}

bool HimetricSizeOverridden(LONG& width, LONG& height) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    if (sizeOverrides.empty()) return false;
    width = sizeOverrides.back().width;
    height = sizeOverrides.back().height;
    return true;
}

}  // namespace picture_detail

namespace picture_testing {

FailingCall::FailingCall(std::string call, HRESULT result) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    armedResults.push_back({this, std::move(call), result});
}

FailingCall::~FailingCall() {
    std::lock_guard<std::mutex> lock(hooksMutex);
    std::erase_if(armedResults, [this](const ArmedResult& a) { return a.owner == this; });
}

HimetricSizeOverride::HimetricSizeOverride(LONG width, LONG height) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    sizeOverrides.push_back({this, width, height});
}

HimetricSizeOverride::~HimetricSizeOverride() {
    std::lock_guard<std::mutex> lock(hooksMutex);
    std::erase_if(sizeOverrides, [this](const SizeOverride& s) { return s.owner == this; });
}

}  // namespace picture_testing
