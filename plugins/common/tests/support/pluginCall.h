// Calling the linked mexFunction as MATLAB does, with inputs the test owns.
#pragma once

#include <vector>

#include "mx/host.h"

namespace plugin_call {

inline mx_host::CallResult withInputs(const std::vector<mx_host::Array>& inputs, int nlhs = 1) {
    std::vector<const mxArray*> pointers;
    for (const mx_host::Array& input : inputs) pointers.push_back(input.get());
    return mx_host::call(nlhs, pointers);
}

template <class... Arrays>
std::vector<mx_host::Array> inputs(Arrays&&... arrays) {
    std::vector<mx_host::Array> list;
    (list.push_back(std::forward<Arrays>(arrays)), ...);
    return list;
}

}  // namespace plugin_call
