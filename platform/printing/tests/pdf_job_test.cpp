#include "printing/pdf_job.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
