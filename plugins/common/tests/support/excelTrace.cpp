#include "excelTrace.h"

#include <cstdio>

#include "excel/testing.h"

namespace excel_trace {

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string shown(const excel_testing::RecordedValue& value) {
    if (value.omitted()) return "-";
    const VARTYPE type = value.type();
    if (type & VT_ARRAY) {
        std::string text = "array";
        for (UINT d = 1; d <= value.dimensions(); ++d) text += (d == 1 ? " " : "x") + std::to_string(value.count(d));
        return text + " from " + std::to_string(value.lowerBound(1));
    }
    switch (type) {
    case VT_BSTR:
        return "\"" + value.text() + "\"";
    case VT_BOOL:
        return value.variant().boolVal != VARIANT_FALSE ? "true" : "false";
    case VT_I2:
        return "short " + number(value.number());
    case VT_I4:
        return "long " + number(value.number());
    case VT_R8:
        return "double " + number(value.number());
    case VT_EMPTY:
        return "empty";
    default:
        return "vartype " + std::to_string(type);
    }
}

}  // namespace

std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const excel_testing::JournalEntry& entry : excel_testing::journal()) {
        std::string line = entry.member.empty() ? "dispid " + std::to_string(entry.dispid) : entry.member;
        if (entry.flags == DISPATCH_PROPERTYPUT && !entry.arguments.empty()) {
            line += "=" + shown(entry.arguments.back());
        } else {
            line += "(";
            for (std::size_t k = 0; k < entry.arguments.size(); ++k) {
                if (k > 0) line += ",";
                line += shown(entry.arguments[k]);
            }
            line += ")";
        }
        if (entry.status != S_OK) {
            char status[16];
            std::snprintf(status, sizeof status, "%08lx", static_cast<unsigned long>(static_cast<DWORD>(entry.status)));
            line += std::string(" -> ") + status;
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace excel_trace
