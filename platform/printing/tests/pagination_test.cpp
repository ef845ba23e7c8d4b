#include "printing/pagination.h"

#include <gtest/gtest.h>

namespace {

using printing::BlockAxis;
using printing::BlockSpans;
using printing::LineRange;
using printing::PageSpan;
using printing::PagingSetup;

// Where lines of these sizes start, one after the other, and where the last ends.
std::vector<double> edges(const std::vector<double>& sizes) {
    std::vector<double> out{0.0};
    for (double size : sizes) out.push_back(out.back() + size);
    return out;
}

std::vector<LineRange> runs(const std::vector<PageSpan>& spans) {
    std::vector<LineRange> out;
    for (const PageSpan& span : spans) out.push_back(span.lines);
    return out;
}

const std::vector<std::size_t> kNoBreaks;

TEST(Pagination, RunsFillTheRoomExactlyAndBreakWhereAsked) {
    // Letter paper less margins of 0.7 inch is 511.2 points across; three columns of 170.4 fill
    // it exactly, though their sum is a hair over in floating point.
    const auto exact = edges({170.4, 170.4, 170.4});
    EXPECT_EQ(runs(printing::splitLines({exact, 0, {}, kNoBreaks}, 8.5 * 72 - (0.7 + 0.7) * 72, false)),
              (std::vector<LineRange>{{0, 3}}));

    const auto lines = edges({50, 50, 50, 50, 50});
    EXPECT_EQ(runs(printing::splitLines({lines, 0, {}, kNoBreaks}, 100, false)),
              (std::vector<LineRange>{{0, 2}, {2, 4}, {4, 5}}));
    // A line larger than the room has a page of its own.
    const auto wide = edges({30, 120, 30});
    EXPECT_EQ(runs(printing::splitLines({wide, 0, {}, kNoBreaks}, 100, false)),
              (std::vector<LineRange>{{0, 1}, {1, 2}, {2, 3}}));
    // Manual breaks after lines 0 and 2, honoured or not.
    const std::vector<std::size_t> breaks{0, 2};
    EXPECT_EQ(runs(printing::splitLines({lines, 0, {}, breaks}, 1000, true)),
              (std::vector<LineRange>{{0, 1}, {1, 3}, {3, 5}}));
    EXPECT_EQ(runs(printing::splitLines({lines, 0, {}, breaks}, 1000, false)), (std::vector<LineRange>{{0, 5}}));
}

TEST(Pagination, TitlesRepeatOnPagesThatStartPastThemAndTakeTheirRoom) {
    const auto lines = edges({20, 20, 40, 40, 40, 40, 40});
    // Titles within the printed lines: the first page shows them in their place.
    const auto inside = printing::splitLines({lines, 0, {0, 2}, kNoBreaks}, 120, false);
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_EQ(inside[0].lines, (LineRange{0, 4}));
    EXPECT_TRUE(inside[0].titles.empty());
    EXPECT_EQ(inside[1].lines, (LineRange{4, 6}));
    EXPECT_EQ(inside[1].titles, (LineRange{0, 2}));
    EXPECT_EQ(inside[2].lines, (LineRange{6, 7}));
    // Titles before the printed lines (the block holds them for that only): on every page.
    const auto before = printing::splitLines({lines, 2, {0, 2}, kNoBreaks}, 120, false);
    ASSERT_EQ(before.size(), 3u);
    for (const PageSpan& span : before) EXPECT_EQ(span.titles, (LineRange{0, 2}));
    EXPECT_EQ(before[0].lines, (LineRange{2, 4}));
}

TEST(Pagination, FittingTakesTheLargestWholePercentThatFitsAndNeverEnlarges) {
    // 10 columns of 100 and 30 rows of 20 points on a room of 300 by 200.
    const auto columns = edges(std::vector<double>(10, 100));
    const auto rows = edges(std::vector<double>(30, 20));
    const std::vector<BlockSpans> block{{{rows, 0, {}, kNoBreaks}, {columns, 0, {}, kNoBreaks}}};
    PagingSetup setup;
    setup.width = 300;
    setup.height = 200;
    struct Case {
        int wide;
        int tall;
        double scale;
    } cases[] = {
        {1, 1, 0.30},   // 1000 across into 300: 30 %; 600 down into 200 fits at 33 %
        {1, 0, 0.30},   // as many pages down as needed
        {0, 1, 0.33},
        {2, 0, 0.60},   // five columns a page
        {0, 0, 1.00},
        {10, 3, 1.00},  // fits already: fitting does not enlarge
    };
    for (const Case& c : cases) {
        setup.fit = printing::FitToPages{c.wide, c.tall};
        EXPECT_DOUBLE_EQ(printing::printScale(block, setup), c.scale) << c.wide << " x " << c.tall;
    }
    // The headings take their room on every page, scaled with the sheet.
    setup.fit = printing::FitToPages{1, 0};
    setup.headingWidth = 50;
    EXPECT_DOUBLE_EQ(printing::printScale(block, setup), 0.28);
    // Too large for 10 %: 10 % it is.
    setup.width = 10;
    EXPECT_DOUBLE_EQ(printing::printScale(block, setup), 0.10);
    // Without fitting, the sheet's own scale within 10 to 400 %.
    setup.fit.reset();
    for (auto [percent, scale] : {std::pair{65, 0.65}, {5, 0.10}, {400, 4.0}, {1000, 4.0}}) {
        setup.scale = percent;
        EXPECT_DOUBLE_EQ(printing::printScale(block, setup), scale) << percent;
    }
}

TEST(Pagination, PagesGoDownThenOverOrOverThenDownAndFittingIgnoresBreaks) {
    const auto lines = edges({100, 100, 100, 100});
    const std::vector<std::size_t> breaks{0};
    const BlockSpans block{{lines, 0, {}, breaks}, {lines, 0, {}, kNoBreaks}};
    PagingSetup setup;
    setup.width = 200;
    setup.height = 400;
    auto order = [&] {
        std::vector<std::pair<std::size_t, std::size_t>> firsts;  // row, column
        for (const auto& page : printing::blockPages(block, setup, printing::printScale({block}, setup)))
            firsts.emplace_back(page.rows.lines.first, page.columns.lines.first);
        return firsts;
    };
    using Firsts = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(order(), (Firsts{{0, 0}, {1, 0}, {0, 2}, {1, 2}}));
    setup.overThenDown = true;
    EXPECT_EQ(order(), (Firsts{{0, 0}, {0, 2}, {1, 0}, {1, 2}}));
    setup.fit = printing::FitToPages{2, 1};
    EXPECT_EQ(order(), (Firsts{{0, 0}, {0, 2}}));
}

}  // namespace
