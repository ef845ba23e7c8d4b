#include "printing/pdf_job.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <winerror.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "pdf_reader.h"
#include "printing/testing.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

constexpr int kSide = 160;

// A 160 x 160 image (fine enough for its edges to stay sharp when scaled) of four
// quadrants: red, green on the top; blue, white below.
std::shared_ptr<const printing::Image> quadrants() {
    auto image = std::make_shared<printing::Image>();
    image->width = image->height = kSide;
    image->pixels.resize(kSide * kSide);
    for (int row = 0; row < kSide; ++row)
        for (int col = 0; col < kSide; ++col) {
            const bool upper = row < kSide / 2, leftHalf = col < kSide / 2;
            image->pixels[row * kSide + col] =
                upper ? (leftHalf ? kRed : kGreen) : (leftHalf ? kBlue : kWhite);
        }
    return image;
}

TEST(PdfJob, PageHasTheDeviceSizeAndImageSitsAtItsRectangleAtItsOwnResolution) {
    const auto setup = printing_testing::letterPage();  // 600 dpi, margins of 150 pixels
    printing::PdfJob job("Doc");
        ASSERT_TRUE(job.startPage(setup));
    ASSERT_TRUE(job.drawImage(quadrants(), 100, 200, 1200, 800, 0, 0, kSide, kSide));
    ASSERT_TRUE(job.endPage());
    printing::Document doc;
    ASSERT_TRUE(job.finish(doc));

    EXPECT_EQ(doc.name, "Doc");
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].drawings.size(), 1u);
    const auto& d = doc.pages[0].drawings[0];
    EXPECT_EQ(d.x, 100);
    EXPECT_EQ(d.y, 200);
    EXPECT_EQ(d.width, 1200);
    EXPECT_EQ(d.height, 800);
    EXPECT_EQ(d.sourceWidth, kSide);

    const auto pages = pdf_reader::readPdf(printing_testing::pdfOf(doc));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].widthPoints, 612, 0.01);
    EXPECT_NEAR(pages[0].heightPoints, 792, 0.01);
    ASSERT_EQ(pages[0].images.size(), 1u);
    const auto& img = pages[0].images[0];
    // (150 + 100) pixels at 600 dpi is 30 points, and so on.
    EXPECT_NEAR(img.left, 30, 0.01);
    EXPECT_NEAR(img.top, 42, 0.01);
    EXPECT_EQ(img.pixelWidth, kSide);
    EXPECT_EQ(img.pixelHeight, kSide);
    // The image ends at 174 points across and 138 down (edges are smoothed: sample two
    // points away from them).
    EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 171, 44), kGreen);
    EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 176, 44), kWhite);
    EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 32, 135), kBlue);
    EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 32, 140), kWhite);
    EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 27, 135), kWhite);
}

TEST(PdfJob, ImagesAreDrawnUprightOrMirroredByNegativeSizes) {
    struct Case {
        const char* what;
        int destWidth, destHeight;
        std::uint32_t topLeft, bottomRight;
    };
    const Case cases[] = {
        {"upright", 1200, 1200, kRed, kWhite},
        {"mirrored left to right", -1200, 1200, kGreen, kBlue},
        {"upside down", 1200, -1200, kBlue, kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto setup = printing_testing::letterPage();
        setup.printableLeft = setup.printableTop = 0;
        printing::PdfJob job("Doc");
                ASSERT_TRUE(job.startPage(setup));
        // Negative sizes draw from the far edge back to the point given.
        const int x = c.destWidth < 0 ? 1200 : 0;
        const int y = c.destHeight < 0 ? 1200 : 0;
        ASSERT_TRUE(job.drawImage(quadrants(), x, y, c.destWidth, c.destHeight, 0, 0, kSide, kSide));
        printing::Document doc;
        ASSERT_TRUE(job.finish(doc));
        // The image covers 0..144 points; sample the middle of its quadrants.
        EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 36, 36), c.topLeft);
        EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 108, 108), c.bottomRight);
    }
}

TEST(PdfJob, PartOfAnImageAndPagesOfTheirOwnSizes) {
    auto portrait = printing_testing::letterPage();
    printing::PdfJob job("Doc");
        ASSERT_TRUE(job.startPage(portrait));
    // The left column alone, red above blue, stretched over the whole rectangle.
    ASSERT_TRUE(job.drawImage(quadrants(), -150, -150, 1200, 1200, 0, 0, kSide / 2, kSide));
    ASSERT_TRUE(job.endPage());
    ASSERT_TRUE(job.startPage(printing::landscape(portrait)));
    ASSERT_TRUE(job.drawText(0, 0, 2000, 100, "Hello there"));
    printing::Document doc;
    ASSERT_TRUE(job.finish(doc));

    const auto pages = pdf_reader::readPdf(printing_testing::pdfOf(doc));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[1].widthPoints, 792, 0.01);
    EXPECT_NEAR(pages[1].heightPoints, 612, 0.01);
    EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 108, 36), kRed);
    EXPECT_EQ(pdf_reader::colorAt(printing_testing::pdfOf(doc), 0, 108, 108), kBlue);
    EXPECT_NE(pages[1].text.find("Hello there"), std::string::npos);
    ASSERT_EQ(doc.pages[1].drawings.size(), 1u);
    EXPECT_EQ(doc.pages[1].drawings[0].kind, printing::Drawing::Kind::Text);
}

TEST(PdfJob, DrawingOutsideAPageIsRefused) {
    printing::PdfJob job("Doc");
    EXPECT_FALSE(job.drawImage(quadrants(), 0, 0, 10, 10, 0, 0, kSide, kSide));
    EXPECT_FALSE(job.endPage());
    printing::Document doc;
    ASSERT_TRUE(job.finish(doc));
    EXPECT_TRUE(doc.pages.empty());
}

// The PDF of one page (of 600 pixels per inch, without margins) with the image drawn whole
// into the rectangle.
std::string drawnWhole(std::shared_ptr<const printing::Image> image, int x, int y, int width,
                       int height) {
    auto setup = printing_testing::letterPage();
    setup.printableLeft = setup.printableTop = 0;
    printing::PdfJob job("Doc");
    EXPECT_TRUE(job.startPage(setup));
    EXPECT_TRUE(job.drawImage(image, x, y, width, height, 0, 0, image->width, image->height));
    printing::Document doc;
    EXPECT_TRUE(job.finish(doc));
    return printing_testing::pdfOf(doc);
}

TEST(PdfJob, EnlargedPixelsKeepSharpEdgesAndAreNotFlaggedForSmoothing) {
    // 4 x 2 pixels, each its own colour, enlarged to 72 points a pixel.
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000,
                                     0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080};
    auto image = std::make_shared<printing::Image>();
    image->width = 4;
    image->height = 2;
    image->pixels.assign(std::begin(colours), std::end(colours));
    const std::string pdf = drawnWhole(image, 0, 0, 2400, 1200);

    EXPECT_EQ(pdf.find("/Interpolate true"), std::string::npos);
    // Half a point on either side of each edge between two pixels, the two pixels' own colours.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", edge after column " << col);
            const double edge = 72.0 * (col + 1), middle = 72.0 * row + 36;
            EXPECT_EQ(pdf_reader::colorAt(pdf, 0, edge - 0.5, middle), colours[row * 4 + col]);
            EXPECT_EQ(pdf_reader::colorAt(pdf, 0, edge + 0.5, middle), colours[row * 4 + col + 1]);
        }
    EXPECT_EQ(pdf_reader::colorAt(pdf, 0, 36, 72 - 0.5), colours[0]);
    EXPECT_EQ(pdf_reader::colorAt(pdf, 0, 36, 72 + 0.5), colours[4]);
}

TEST(PdfJob, LargeImageGoesInStripesThatLineUpUprightOrUpsideDown) {
    // 16 MiB of pixels, more than one stripe: red down to row 1536, blue below, drawn on
    // 288 x 288 points.
    auto image = std::make_shared<printing::Image>();
    image->width = image->height = 2048;
    image->pixels.assign(2048 * 1536, kRed);
    image->pixels.resize(2048 * 2048, kBlue);
    struct Case {
        const char* what;
        int y, height;
        std::uint32_t at36, at144, at252;  // colours at these points down
    };
    const Case cases[] = {{"upright", 0, 2400, kRed, kRed, kBlue},
                          {"upside down", 2400, -2400, kBlue, kRed, kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = drawnWhole(image, 0, c.y, 2400, c.height);
        const auto pages = pdf_reader::readPdf(pdf);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_GT(pages[0].images.size(), 1u);
        EXPECT_EQ(pdf_reader::colorAt(pdf, 0, 144, 36), c.at36);
        EXPECT_EQ(pdf_reader::colorAt(pdf, 0, 144, 144), c.at144);
        EXPECT_EQ(pdf_reader::colorAt(pdf, 0, 144, 252), c.at252);
        EXPECT_EQ(pdf_reader::colorAt(pdf, 0, 144, 290), kWhite);
    }
}

// The error of the first call that fails in a one-page job of a 1000 x 1000 noisy image,
// run in a child process whose files may grow to fileLimit bytes; 0 when all succeed.
std::uint32_t firstFailure(const std::string& spoolFolder, std::function<bool()> goOn,
                           rlim_t fileLimit) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a file at its limit fails the write instead
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto image = std::make_shared<printing::Image>();
        image->width = image->height = 1000;
        std::uint32_t x = 1;
        for (int i = 0; i < 1000 * 1000; ++i) image->pixels.push_back(x = x * 1103515245 + 12345);
        const auto print = [&] {
            printing::PdfJob job("Doc", spoolFolder, goOn);
            printing::Document doc;  // dropped unprinted, with its file
            const bool done = job.startPage(printing_testing::letterPage()) &&
                              job.drawImage(image, 0, 0, 1000, 1000, 0, 0, 1000, 1000) &&
                              job.endPage() && job.finish(doc);
            return done ? 0 : static_cast<int>(job.error());
        };
        ::_exit(print());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 0xFFFF;
}

TEST(PdfJob, WhatFailsOnTheWayFailsTheCallWithItsErrorAndLeavesNoFile) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/pdfjob-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    struct Case {
        const char* what;
        std::string folder;
        std::function<bool()> goOn;
        rlim_t fileLimit;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"printed", dir.string(), {}, RLIM_INFINITY, 0},
        {"no spool folder", (dir / "missing").string(), {}, RLIM_INFINITY, ERROR_PATH_NOT_FOUND},
        {"given up while written", dir.string(), [] { return false; }, RLIM_INFINITY,
         ERROR_PRINT_CANCELLED},
        {"no room for the file", dir.string(), {}, 64 * 1024, ERROR_FILE_TOO_LARGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstFailure(c.folder, c.goOn, c.fileLimit), c.error);
        EXPECT_TRUE(fs::is_empty(dir));
    }
    fs::remove_all(dir);
}

}  // namespace
