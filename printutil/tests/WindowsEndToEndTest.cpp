// Pictopress run as a process on a display of the test's own: its windows found by their
// titles and answered with keys, as a user at a desktop would.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "TempFolder.h"
#include "pdf_reader.h"
#include "virtual_display.h"

namespace {

using desktop_testing::Child;
using desktop_testing::VirtualDisplay;

const std::string kPrinted = "MATLAB Application Document.pdf";

// A 24-bit BMP of noise, which the PDF printer takes a while to compress: a job long enough
// to be cancelled while it runs.
void WriteNoiseBmp(const std::string& path, int width, int height)
{
    std::string header = BmpBytes(width, 0);
    const std::uint32_t rowSize = (std::uint32_t)(width * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = rowSize * (std::uint32_t)height;
    auto put32 = [&header](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = (char)((v >> (8 * i)) & 0xFF);
    };
    put32(2, 54 + imageSize);
    put32(22, (std::uint32_t)height);
    put32(34, imageSize);
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::vector<std::uint64_t> row((rowSize + 7) / 8);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int y = 0; y < height; ++y) {
        for (std::uint64_t& word : row) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        out.write(reinterpret_cast<const char*>(row.data()), rowSize);
    }
}

class WindowsEndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_testing::toolsInstalled())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        display_ = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
        std::filesystem::create_directory(pdfFolder_);
    }

    // Pictopress on `display`, printing on the built-in PDF printer into pdfFolder_, with no
    // print server; its standard error in standardError_.
    std::unique_ptr<Child> Start(const std::vector<std::string>& arguments, const std::string& display)
    {
        std::vector<std::string> command = {PICTOPRESS_PATH};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment;
        for (const std::string& entry : desktop_testing::environmentWith(display))
            if (entry.rfind("PDF_PRINTER_DIR=", 0) != 0 && entry.rfind("CUPS_SERVER=", 0) != 0)
                environment.push_back(entry);
        environment.push_back("PDF_PRINTER_DIR=" + pdfFolder_);
        environment.push_back("CUPS_SERVER=" + pdfFolder_ + "/no-print-server.sock");
        auto child = std::make_unique<Child>(command, environment, standardError_);
        EXPECT_TRUE(child->started());
        return child;
    }

    // Waits for the window titled `title` and presses `key` on it.
    void Answer(const std::string& title, const std::string& key)
    {
        const unsigned long window = display_->waitForWindow("^" + title + "$");
        ASSERT_NE(window, 0ul) << "no window titled " << title;
        EXPECT_TRUE(display_->press(window, key));
    }

    std::string StandardError() const
    {
        std::ifstream errors(standardError_);
        return std::string(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> Printed() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(pdfFolder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder folder_;
    std::string pdfFolder_ = folder_.path() + "/pdf";
    std::string standardError_ = folder_.path() + "/standard error";
    std::unique_ptr<VirtualDisplay> display_;
};

TEST_F(WindowsEndToEndTest, ErrorBoxIsAWindowAndReturnEndsTheRunWithMinusOne)
{
    auto run = Start({folder_.path() + "/missing.bmp"}, display_->name());
    Answer("Pictopress Error", "Return");
    EXPECT_EQ(run->wait(), 255);
    // The window is the box: nothing on the terminal.
    EXPECT_EQ(StandardError(), "");
}

TEST_F(WindowsEndToEndTest, PrintDialogReturnPrintsOnThePresetPrinterAndEscapeCancels)
{
    const std::string picture = folder_.file("wide.bmp", BmpBytes(400, 300));

    auto cancelled = Start({picture, "-i"}, display_->name());
    Answer("Print", "Escape");
    EXPECT_EQ(cancelled->wait(), 255);
    EXPECT_TRUE(Printed().empty());

    auto printed = Start({picture, "-i"}, display_->name());
    Answer("Print", "Return");
    EXPECT_EQ(printed->wait(), 0);
    ASSERT_EQ(Printed(), std::vector<std::string>{kPrinted});
    // The orientation preset after the picture's shape.
    const auto pages = pdf_reader::readPdf(pdf_reader::readFile(pdfFolder_ + "/" + kPrinted));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].widthPoints, pages[0].heightPoints);
}

TEST_F(WindowsEndToEndTest, CancelDialogShowsWhileALargePictureSpoolsAndCancelEndsTheJob)
{
    const std::string picture = folder_.path() + "/large.bmp";
    WriteNoiseBmp(picture, 12000, 8000);
    auto run = Start({picture}, display_->name());
    // Cancel is the default button, usable once the job has begun.
    Answer("Pictopress Abort Dialog", "Return");
    // The job's call that was given up reports it.
    Answer("Pictopress Error", "Return");
    EXPECT_EQ(run->wait(), 0);
    EXPECT_TRUE(Printed().empty());
}

TEST_F(WindowsEndToEndTest, ADisplayThatDoesNotOpenLeavesTheTerminalForms)
{
    // A display number with no server behind it.
    int number = 4000;
    struct stat info;
    while (stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &info) == 0)
        ++number;
    const std::string missing = folder_.path() + "/missing.bmp";
    auto run = Start({missing}, ":" + std::to_string(number));
    // The error box goes to standard error and is answered at once.
    EXPECT_EQ(run->wait(), 255);
    EXPECT_EQ(StandardError(), "Pictopress Error: Could not access file: '" + missing + "': No such file or directory\n");
}

}  // namespace
