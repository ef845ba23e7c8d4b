// Templates whose first sheet has merged areas where tabDeposit and tabProof
// write their block, as report templates have titles merged across their
// first row. The application takes a write over all or part of a merged area
// (the merge stays, every cell keeps the value written into it) and refuses a
// clear of part of one, so only the plug-ins' clear of A1:IV65536 can refuse.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mx/host.h"

namespace merged_templates {

struct Case {
    const char* name;
    std::vector<std::string> merges;  // merged areas of the first sheet, sorted as texts
    int rows, columns;                // of the block written at A1
    bool cleared;                     // false when the clear takes part of an area
    // The block's cells that another program shows: those outside the areas
    // and the areas' top-left ones (row, column from 1).
    std::vector<std::pair<int, int>> shown;
};

inline const std::vector<Case> cases = {
    {"1 x 1 into the top-left cell of A1:K1", {"A1:K1"}, 1, 1, true, {{1, 1}}},
    {"3 x 3 under A1:K1", {"A1:K1"}, 3, 3, true, {{1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
    {"3 x 3 over part of B1:M1 and of A2:A5", {"A2:A5", "B1:M1"}, 3, 3, true,
     {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}}},
    {"an area that the clear takes in part", {"IU1:IW2"}, 1, 1, false, {}},
};

// The template: a title in each area, then a second worksheet.
inline std::vector<std::string> templateItems(const Case& c) {
    std::vector<std::string> items = {"sheet=Data"};
    for (const std::string& area : c.merges) {
        items.push_back("merge=" + area);
        items.push_back(area.substr(0, area.find(':')) + ":s=Merged title");
    }
    items.push_back("sheet=Second");
    items.push_back("A1:s=second sheet");
    return items;
}

// The number written into row r, column c (from 1) of the block.
inline double valueAt(int row, int column) { return 10.0 * row + column; }

// The address of a cell of the first 26 columns.
inline std::string address(int row, int column) {
    return std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row);
}

inline mx_host::Array block(const Case& c) {
    mx_host::Array data(mxCreateCellMatrix(static_cast<mwSize>(c.rows), static_cast<mwSize>(c.columns)));
    for (int column = 1; column <= c.columns; ++column)
        for (int row = 1; row <= c.rows; ++row)
            mxSetCell(data.get(), static_cast<mwIndex>((column - 1) * c.rows + row - 1),
                      mxCreateDoubleScalar(valueAt(row, column)));
    return data;
}

inline const char refusal[] =
    "COleDispatchException. SCODE: 800a03ec, Description: \"Cannot change part of a merged cell.\".";

}  // namespace merged_templates
