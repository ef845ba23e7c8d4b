// A sheet's column settings (width, cell format, other <col> attributes), held as runs of equal
// columns: a setting for A:XFD costs one entry, and a sheet without settings costs nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace excel_model::detail {

struct ColumnInfo {
    double width = -1.0;      // characters; negative while unset
    double fileWidth = -1.0;  // as the file had it, kept exact while the width is unchanged
    uint32_t style = 0;       // cell format of the column's empty cells
    std::string attributes;   // other <col> attributes, serialized (hidden, outlineLevel...)

    bool operator==(const ColumnInfo&) const = default;
};

class ColumnRuns {
public:
    struct Run {
        int32_t last;
        ColumnInfo info;
    };

    // The settings of one column; the defaults for a column nobody set.
    const ColumnInfo& at(int32_t column) const;
    // Calls `edit` on the settings of the columns first to last, once per run of equal columns.
    void edit(int32_t first, int32_t last, const std::function<void(ColumnInfo&)>& edit);
    // Runs by first column, in column order, none of them default, no two equal ones adjacent.
    const std::map<int32_t, Run>& runs() const { return runs_; }

private:
    // Makes `column` the first column of a run, when a run covers it.
    void split(int32_t column);
    // Joins equal adjacent runs and drops default ones from `first` to `last`.
    void tidy(int32_t first, int32_t last);

    std::map<int32_t, Run> runs_;
};

}  // namespace excel_model::detail
