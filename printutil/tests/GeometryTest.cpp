/*
 * Checks FitPictureToPage, which scales a picture to the page's width and, when the scaled height
 * would exceed the page, refits it to the page's height, then centres the result. The checks are
 * worked cases to the pixel, a sweep that keeps every rectangle on the page, and extreme sizes.
 * The file also checks PictureOrientation.
 */
#include <gtest/gtest.h>

#include <string>

#include "PageGeometry.h"
#include "Printer.h"

namespace {

struct FitCase {
    const char* name;
    int pageWidth, pageHeight, pictureWidth, pictureHeight;
    RECT expected;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

// The first case's height works out as 600 x 7.9499998 = 4769.9999. That truncates to 4769,
// centred as 2400 - 2384, which gives top 16 and bottom 4785. In the second case a width scale of
// 8 gives 6400 rows, more than 6360, so the picture is refitted at 7.95 per pixel.
const FitCase kFitCases[] = {
    // 800 x 7.9499998 (the float nearest 7.95) is 6359.9998: truncated to 6359,
    // then centred as 3180 - 3179.
    {"WidePictureOnWidePage", 6360, 4800, 800, 600, {1, 16, 6360, 4785}},
    {"TallPictureRefittedToHeight", 4800, 6360, 600, 800, {16, 1, 4785, 6360}},
    {"HeightEqualToPageIsNotRefitted", 4800, 6400, 600, 800, {0, 0, 4800, 6400}},
    // 2 x 333.33334 is 666.67, truncated to the page's 666: still not refitted
    // (refitting would give 999 x 666 from the left edge 1).
    {"HeightReachingThePageByTruncationIsNotRefitted", 1000, 666, 3, 2, {0, 0, 1000, 666}},
    {"LetterAtSixHundredDpi", 6600, 5100, 1024, 768, {0, 75, 6600, 5025}},
    {"SquarePictureFillsWidthCentredVertically", 4800, 6360, 1, 1, {0, 780, 4800, 5580}},
};

class FitPictureToPageTable : public testing::TestWithParam<FitCase> {};

TEST_P(FitPictureToPageTable, GivesTheRectangleToThePixel)
{
    const FitCase& c = GetParam();
    // Two more worked cases. For the letter case, 6600 / 1024 is exactly 6.4453125, so 768 rows
    // become 4950 and the 150 left over split as 75 above and 75 below. For the square case, 4800
    // rows on a page of 6360 leave 1560, so 780 go on each side.
    RECT r = FitPictureToPage(c.pageWidth, c.pageHeight, c.pictureWidth, c.pictureHeight);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, FitPictureToPageTable, testing::ValuesIn(kFitCases),
                         [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(FitPictureToPage, RectangleStaysOnThePage)
{
    const int pages[][2] = {{6360, 4800}, {4800, 6360}, {4960, 7016}, {7016, 4960}, {2550, 3300}, {1, 1}};
    for (const auto& page : pages) {
        // The steps of 37 and 41 give 41 widths and 37 heights, so 1517 picture sizes are tried on
        // each of the six pages.
        for (int pw = 1; pw <= 1500; pw += 37) {
            for (int ph = 1; ph <= 1500; ph += 41) {
                RECT r = FitPictureToPage(page[0], page[1], pw, ph);
                ASSERT_GE(r.left, 0) << page[0] << "x" << page[1] << " " << pw << "x" << ph;
                ASSERT_GE(r.top, 0) << page[0] << "x" << page[1] << " " << pw << "x" << ph;
                ASSERT_LE(r.right, page[0]) << page[0] << "x" << page[1] << " " << pw << "x" << ph;
                ASSERT_LE(r.bottom, page[1]) << page[0] << "x" << page[1] << " " << pw << "x" << ph;
                // One side always meets the page's edges.
                ASSERT_TRUE(r.right - r.left >= page[0] - 1 || r.bottom - r.top >= page[1] - 1)
                    << page[0] << "x" << page[1] << " " << pw << "x" << ph;
            }
        }
    }
}

TEST(FitPictureToPage, PicturesFarTallerOrWiderThanThePageStayOnIt)
{
    // Scaled to the page's width first, these heights run far past what an int holds.
    const struct {
        int pageWidth, pageHeight, pictureWidth, pictureHeight;
    } cases[] = {
        {4961, 7016, 1, 500000},       {4961, 7016, 2, 900000},           {4961, 7016, 1, 2147483647},
        {7016, 4961, 500000, 1},       {7016, 4961, 2147483647, 1},      {4961, 7016, 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        RECT r = FitPictureToPage(c.pageWidth, c.pageHeight, c.pictureWidth, c.pictureHeight);
        const std::string which = std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight);
        EXPECT_GE(r.left, 0) << which;
        EXPECT_GE(r.top, 0) << which;
        EXPECT_LE(r.right, c.pageWidth) << which;
        EXPECT_LE(r.bottom, c.pageHeight) << which;
        EXPECT_LE(r.left, r.right) << which;
        EXPECT_LE(r.top, r.bottom) << which;
    }
    // A sliver keeps the length of the page (7016 / 500000 rounds down as a float) and no
    // width at all, centred.
    RECT sliver = FitPictureToPage(4961, 7016, 1, 500000);
    EXPECT_EQ(sliver.left, 2480);
    EXPECT_EQ(sliver.right, 2480);
    EXPECT_EQ(sliver.top, 1);
    EXPECT_EQ(sliver.bottom, 7016);
}

struct OrientationCase {
    int width, height;
    short orientation;
};

TEST(PictureOrientation, LandscapeOnlyWhenStrictlyWider)
{
    // Equal sides, including 0 x 0, give portrait. Only width greater than height gives landscape,
    // even for 1 x 0.
    const OrientationCase cases[] = {
        {800, 600, DMORIENT_LANDSCAPE}, {600, 800, DMORIENT_PORTRAIT}, {600, 600, DMORIENT_PORTRAIT},
        {601, 600, DMORIENT_LANDSCAPE}, {0, 0, DMORIENT_PORTRAIT},     {1, 0, DMORIENT_LANDSCAPE},
    };
    for (const OrientationCase& c : cases)
        EXPECT_EQ(PictureOrientation(c.width, c.height), c.orientation) << c.width << "x" << c.height;
}

}  // namespace
