// Pictopress run as a process, printing on the built-in PDF printer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "PageGeometry.h"
#include "TempFolder.h"
#include "pdf_reader.h"
#include "picture/tests/picture_files.h"

// The environment is reached through this variable, which no standard header declares. It is
// copied below so the child gets the test's environment minus the variables set here.
extern char** environ;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string standardError;
};

// Runs the program with the arguments, the PDF printer writing into pdfFolder,
// and no print server: the built-in printer is the default one. Nor is there a
// display: the boxes go to standard error.
Outcome RunPictopress(const std::vector<std::string>& arguments, const std::string& pdfFolder)
{
    std::vector<std::string> args = {PICTOPRESS_PATH};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // argv points into the strings of args, so args must stay alive and unchanged until
    // posix_spawn has run. The same holds for env and envp.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    // Variables with these four names are dropped first, so the values appended next are the only
    // ones the child sees, whatever the test's own environment holds.
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("PDF_PRINTER_DIR=", 0) != 0 && entry.rfind("CUPS_SERVER=", 0) != 0 &&
            entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("PDF_PRINTER_DIR=" + pdfFolder);
    env.push_back("CUPS_SERVER=" + pdfFolder + "/no-print-server.sock");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child's standard error goes into the pipe's write end, and its standard input comes from
    // /dev/null, so a program that waits for input ends instead of hanging the test.
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end. While any write end stays open, read below
    // never sees end of file, and the loop would block after the child exits.
    close(pipeEnds[1]);

    Outcome outcome;
    // When spawning fails, the outcome keeps exitCode -1 and an empty standard error.
    if (spawned != 0) {
        close(pipeEnds[0]);
        ADD_FAILURE() << "cannot start " << argv[0];
        return outcome;
    }
    char buffer[4096];
    ssize_t n;
    // The pipe is drained to end of file before waitpid, so a child that writes more than the pipe
    // holds is never left waiting for a reader.
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        outcome.standardError.append(buffer, (size_t)n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives 0 to 255. Death by a signal maps to -1000 minus the signal number, so
    // signal 11 gives -1011, which no exit code can equal.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
    return outcome;
}

// Returns names only, in whatever order the directory yields them. Callers compare the list with a
// single name or with nothing, so the order does not matter.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A printer pixel is 72 / 600 = 0.12 points, so a page side of 792 points is 6600 pixels.
const double kPointsPerPixel = 72.0 / 600.0;  // the built-in printer prints at 600 pixels per inch

// Checks the one page of the printed PDF: its orientation, and the picture
// (of one colour) filling exactly the rectangle that the job computes. The
// pictures have more pixels than the page has points, so that smoothing at the
// picture's edges stays well within the points sampled next to them.
void ExpectPrintedPage(const std::string& pdfPath, int pictureWidth, int pictureHeight, bool landscape)
{
    std::string pdf = pdf_reader::readFile(pdfPath);
    std::vector<pdf_reader::PageContent> pages = pdf_reader::readPdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const pdf_reader::PageContent& page = pages[0];
    EXPECT_EQ(page.widthPoints > page.heightPoints, landscape) << page.widthPoints << " x " << page.heightPoints;

    // The page size in points is turned back into printer pixels so that FitPictureToPage can be
    // asked for the same rectangle the job used. lround absorbs the rounding that dividing by 0.12
    // leaves.
    int horzres = (int)std::lround(page.widthPoints / kPointsPerPixel);
    int vertres = (int)std::lround(page.heightPoints / kPointsPerPixel);
    RECT rect = FitPictureToPage(horzres, vertres, pictureWidth, pictureHeight);

    // The picture is stored at its own resolution: whole, or in stripes of its whole width
    // that overlap by a row, the top one at the rectangle's corner.
    ASSERT_FALSE(page.images.empty());
    int rows = 0;
    double topmost = page.heightPoints;
    for (const pdf_reader::PlacedImage& image : page.images) {
        EXPECT_EQ(image.pixelWidth, pictureWidth);
        EXPECT_NEAR(image.left, rect.left * kPointsPerPixel, 0.01);
        rows += image.pixelHeight;
        topmost = std::min(topmost, image.top);
    }
    // Stripes that overlap by one row share n - 1 rows. For example, three stripes of 301, 301 and
    // 300 rows hold 902 - 2 = 900 picture rows.
    EXPECT_EQ(rows - (int)(page.images.size() - 1), pictureHeight);
    EXPECT_NEAR(topmost, rect.top * kPointsPerPixel, 0.01);

    // Just inside each edge of the rectangle the picture shows; just outside, the paper.
    const unsigned pictureColour = 0x3366CC;
    const unsigned paper = 0xFFFFFF;
    double left = rect.left * kPointsPerPixel, right = rect.right * kPointsPerPixel;
    double top = rect.top * kPointsPerPixel, bottom = rect.bottom * kPointsPerPixel;
    double midX = (left + right) / 2, midY = (top + bottom) / 2;
    // Samples 2 points inside each edge must all show the picture's single colour.
    EXPECT_EQ(pdf_reader::colorAt(pdf, 0, left + 2, midY), pictureColour);
    EXPECT_EQ(pdf_reader::colorAt(pdf, 0, right - 2, midY), pictureColour);
    EXPECT_EQ(pdf_reader::colorAt(pdf, 0, midX, top + 2), pictureColour);
    EXPECT_EQ(pdf_reader::colorAt(pdf, 0, midX, bottom - 2), pictureColour);
    // Each outside sample is taken only when the rectangle leaves room for it on that side. A
    // picture that meets the page edge has no paper there to check.
    if (left >= 3) {
        EXPECT_EQ(pdf_reader::colorAt(pdf, 0, left - 3, midY), paper);
    }
    if (right + 3 < page.widthPoints) {
        EXPECT_EQ(pdf_reader::colorAt(pdf, 0, right + 2, midY), paper);
    }
    if (top >= 3) {
        EXPECT_EQ(pdf_reader::colorAt(pdf, 0, midX, top - 3), paper);
    }
    if (bottom + 3 < page.heightPoints) {
        EXPECT_EQ(pdf_reader::colorAt(pdf, 0, midX, bottom + 2), paper);
    }
}

class EndToEndTest : public testing::Test {
protected:
    // The PDF printer writes into this folder, so it must exist before any run.
    void SetUp() override { std::filesystem::create_directory(pdfFolder_); }

    TempFolder folder_;
    // This is built from folder_, which works only because folder_ is declared first and members
    // are initialised in declaration order.
    std::string pdfFolder_ = folder_.path() + "/pdf";
};

TEST_F(EndToEndTest, WidePicturePrintsLandscapeOnTheNamedPrinterAndIsDeleted)
{
    std::string picture = folder_.file("wide picture.bmp", BmpBytes(1600, 900));
    // The printer is named on the line, so no dialog or default is involved. The single file in
    // the folder shows one job and nothing left over.
    Outcome outcome = RunPictopress({picture, "PDF", "-d"}, pdfFolder_);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_FALSE(std::filesystem::exists(picture));
    ASSERT_EQ(FilesIn(pdfFolder_), std::vector<std::string>{"MATLAB Application Document.pdf"});
    ExpectPrintedPage(pdfFolder_ + "/MATLAB Application Document.pdf", 1600, 900, true);
}

TEST_F(EndToEndTest, TallAndSquarePicturesPrintPortraitOnTheDefaultPrinter)
{
    std::string tall = folder_.file("tall.bmp", BmpBytes(900, 2100));
    std::string square = folder_.file("square.bmp", BmpBytes(1000, 1000));

    // Only the file is given, so the default printer is used, and the file stays because there is
    // no -d.
    Outcome outcome = RunPictopress({tall}, pdfFolder_);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_TRUE(std::filesystem::exists(tall));
    ExpectPrintedPage(pdfFolder_ + "/MATLAB Application Document.pdf", 900, 2100, false);

    // The second run writes into the same folder, where the first PDF already holds the name, so
    // the new one carries the " (2)" suffix.
    outcome = RunPictopress({square, "-d"}, pdfFolder_);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(square));
    ExpectPrintedPage(pdfFolder_ + "/MATLAB Application Document (2).pdf", 1000, 1000, false);
}

TEST_F(EndToEndTest, MetafilePrintsAtTheSizeOfItsBoundingBox)
{
    // 1600 x 900 units at 96 to the inch: 1600 x 900 screen pixels, so landscape.
    std::string picture = folder_.file("drawing.wmf", picture_files::Metafile(1600, 900, 96));
    Outcome outcome = RunPictopress({picture, "-d"}, pdfFolder_);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_FALSE(std::filesystem::exists(picture));
    ExpectPrintedPage(pdfFolder_ + "/MATLAB Application Document.pdf", 1600, 900, true);
}

TEST_F(EndToEndTest, WithoutArgumentsShowsTheUsageAndExitsWithMinusOne)
{
    Outcome outcome = RunPictopress({}, pdfFolder_);
    // An exit of -1 shows as 255. The usage box reaches standard error as caption, text and a
    // blank line, with the program's own path as the name shown.
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(outcome.standardError,
              std::string("Pictopress Usage: Usage: ") + PICTOPRESS_PATH +
                  " file.bmp [ -i | \\\\printserver\\printer ] [ -d ]\n"
                  "    file.bmp: File to send to the printer.\n"
                  "    -i: Bring up print dialog box.\n"
                  "    \\\\printserver\\printer: Skip print dialog, use this printer.\n"
                  "    -d: Delete file.bmp after printing it.\n"
                  "\n");
    EXPECT_TRUE(FilesIn(pdfFolder_).empty());
}

TEST_F(EndToEndTest, PictureThatCannotBeLoadedLeavesNoPdfAndTheFile)
{
    std::string bad = folder_.file("bad.bmp", "BM but nothing more");
    Outcome outcome = RunPictopress({bad, "-d"}, pdfFolder_);
    // Both boxes appear, the picture class's box first. The file stays although -d was given,
    // because nothing was printed.
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(outcome.standardError,
              "Pictopress Error (Picture class): Failed to load picture from stream. File: '" + bad + "'.\n" +
                  "Pictopress Error: Failed to load image from file: '" + bad + "'.\n");
    EXPECT_TRUE(std::filesystem::exists(bad));
    EXPECT_TRUE(FilesIn(pdfFolder_).empty());
}

}  // namespace
