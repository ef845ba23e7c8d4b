/*
 * Keeps runs_ keyed by each run's first column, with the run ending at `last`. at() finds the run
 * starting at or before a column. edit() splits runs so that first and last+1 each start a run,
 * fills gaps with default runs and edits every run in between. tidy() then drops default runs and
 * joins equal neighbours.
 */
#include "column_runs.h"

#include <iterator>

namespace excel_model::detail {

const ColumnInfo& ColumnRuns::at(int32_t column) const {
    // Static, so that the returned reference outlives the call.
    static const ColumnInfo defaults;
    auto after = runs_.upper_bound(column);
    if (after == runs_.begin()) return defaults;
    const auto& [first, run] = *std::prev(after);
    // A column past the end of the run before it lies in a gap.
    return column <= run.last ? run.info : defaults;
}

void ColumnRuns::split(int32_t column) {
    auto after = runs_.upper_bound(column);
    if (after == runs_.begin()) return;
    auto& [first, run] = *std::prev(after);
    if (first == column || run.last < column) return;
    // A run of 3..10 split at 6 becomes 3..5 and 6..10, with equal settings.
    runs_.emplace_hint(after, column, Run{run.last, run.info});
    run.last = column - 1;
}

void ColumnRuns::edit(int32_t first, int32_t last, const std::function<void(ColumnInfo&)>& edit) {
    split(first);
    // Splitting at last+1 keeps the edit from reaching columns past `last`.
    split(last + 1);
    auto run = runs_.lower_bound(first);
    for (int32_t column = first; column <= last; ++run) {
        if (run == runs_.end() || run->first > column) {
            // A gap between runs: its columns have the defaults.
            const int32_t gapEnd = run == runs_.end() ? last : std::min(last, run->first - 1);
            run = runs_.emplace_hint(run, column, Run{gapEnd, ColumnInfo{}});
        }
        edit(run->second.info);
        column = run->second.last + 1;
    }
    tidy(first, last);
}

void ColumnRuns::tidy(int32_t first, int32_t last) {
    auto run = runs_.lower_bound(first);
    // Starting one run early lets a run ending at first-1 join the edited ones. The bound last+1
    // lets the run after them join too.
    if (run != runs_.begin()) --run;
    while (run != runs_.end() && run->first <= last + 1) {
        if (run->second.info == ColumnInfo{}) {
            run = runs_.erase(run);
            continue;
        }
        auto next = std::next(run);
        if (next != runs_.end() && next->first == run->second.last + 1 && next->second.info == run->second.info) {
            // After a merge `run` stays put and is checked again, so a chain of equal runs
            // collapses into one.
            run->second.last = next->second.last;
            runs_.erase(next);
            continue;
        }
        run = next;
    }
}

}  // namespace excel_model::detail
