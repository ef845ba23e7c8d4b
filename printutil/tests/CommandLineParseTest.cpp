/*
 * Drives ParseCommandLine through whole command lines and checks its three outputs and the message
 * boxes it shows. Parse swaps in a command line with CommandLineOverride for a single call, and
 * the fixture moves into a temporary folder so that file names on the line resolve against known
 * files. An accepted form must show no box. An empty line or a missing file returns false after
 * exactly one error box. A line of the wrong shape shows the usage text and ends the process, so
 * those cases run as death tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "CommandLine.h"
#include "TempFolder.h"
#include "win32/testing.h"

namespace {

using win32_testing::CommandLineOverride;
using win32_testing::MessageBoxRecorder;

struct ParseResult {
    bool ok;
    std::string fileName;
    std::string printerName;
    bool deleteAfter;
};

// The override lives only for this call, so each case sees its own line. The fields start at false
// and empty, so a parser that leaves an output untouched is caught by the comparisons.
ParseResult Parse(const std::string& line)
{
    CommandLineOverride commandLine(line);
    ParseResult r{false, "", "", false};
    r.ok = ParseCommandLine(r.fileName, r.printerName, r.deleteAfter);
    return r;
}

// The tests run inside a folder holding "a" and "My Pictures/x.bmp".
class ParseCommandLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The working directory is shared by the whole process. It is saved here and put back in
        // TearDown so that tests run later in the same process resolve relative paths as before.
        previous_ = std::filesystem::current_path();
        std::filesystem::create_directory(folder_.path() + "/My Pictures");
        folder_.file("My Pictures/x.bmp");
        folder_.file("a");
        std::filesystem::current_path(folder_.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    TempFolder folder_;
    std::filesystem::path previous_;
};

struct AcceptedCase {
    const char* line;
    const char* fileName;
    const char* printerName;
    bool deleteAfter;
};

TEST_F(ParseCommandLineTest, AcceptedFormsSetTheThreeResults)
{
    // Only an exact "-d" sets deleteAfter. "-D", "-I" and "-x" are taken as printer names, and so
    // is "-i". A repeated "-d" is accepted, and quoted tokens may hold blanks.
    const AcceptedCase cases[] = {
        {"prog a", "a", "", false},
        {"prog a -d", "a", "", true},
        {"prog a -i", "a", "-i", false},
        {"prog a Office", "a", "Office", false},
        {"prog a -i -d", "a", "-i", true},
        {"prog a \\\\server\\Office -d", "a", "\\\\server\\Office", true},
        {"prog a -d -d", "a", "", true},
        {"prog a -D", "a", "-D", false},
        {"prog a -I", "a", "-I", false},
        {"prog a -x", "a", "-x", false},
        {"  \tprog\t a  \t-d\t ", "a", "", true},
        {"\"C:\\Tools\\prog.exe\" \"My Pictures/x.bmp\" \"Office Laser\" -d", "My Pictures/x.bmp", "Office Laser",
         true},
    };
    for (const AcceptedCase& c : cases) {
        MessageBoxRecorder boxes;
        ParseResult r = Parse(c.line);
        EXPECT_TRUE(r.ok) << c.line;
        EXPECT_EQ(r.fileName, c.fileName) << c.line;
        EXPECT_EQ(r.printerName, c.printerName) << c.line;
        EXPECT_EQ(r.deleteAfter, c.deleteAfter) << c.line;
        EXPECT_TRUE(boxes.boxes().empty()) << c.line;
    }
}

TEST_F(ParseCommandLineTest, EmptyCommandLineIsReportedAndRefused)
{
    // A line of only blanks and tabs counts as empty and gets the same box as "".
    for (const char* line : {"", " \t "}) {
        MessageBoxRecorder boxes;
        EXPECT_FALSE(Parse(line).ok);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Failed to retrieve application command line.");
        EXPECT_EQ(boxes.boxes()[0].caption, "Pictopress Error");
        EXPECT_EQ(boxes.boxes()[0].style, (UINT)(MB_OK | MB_ICONERROR));
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    }
}

TEST_F(ParseCommandLineTest, MissingFileIsReportedWithTheRuntimeTextAndNoPeriod)
{
    // A missing file is reported before the other tokens are looked at.
    for (const char* line : {"prog nothing.bmp", "prog nothing.bmp P Q", "prog nothing.bmp -d P"}) {
        MessageBoxRecorder boxes;
        ParseResult r = Parse(line);
        EXPECT_FALSE(r.ok) << line;
        ASSERT_EQ(boxes.boxes().size(), 1u) << line;
        EXPECT_EQ(boxes.boxes()[0].text, "Could not access file: 'nothing.bmp': No such file or directory");
        EXPECT_EQ(boxes.boxes()[0].caption, "Pictopress Error");
    }
}

TEST_F(ParseCommandLineTest, EmptyQuotedFileNameIsAMissingFile)
{
    MessageBoxRecorder boxes;
    EXPECT_FALSE(Parse("prog \"\" -d").ok);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Could not access file: '': No such file or directory");
}

using ParseCommandLineDeathTest = ParseCommandLineTest;

TEST_F(ParseCommandLineDeathTest, WrongShapeShowsUsageAndExitsWithMinusOne)
{
    // The threadsafe style runs the test again in a fresh child process rather than forking the
    // current one with its threads. Exit code 255 is how an exit of -1 looks to the parent, which
    // sees only the low 8 bits.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* lines[] = {
        "prog",
        "prog \"a -d",            // the open quote leaves the program alone
        "prog a b c d",           // four tokens after the program
        "prog a -d Office",       // a fourth token other than -d
        "prog a Office Other",
        "prog nothing.bmp a b c",  // the count is checked before the file
    };
    for (const char* line : lines) {
        std::string l = line;
        EXPECT_EXIT(Parse(l), testing::ExitedWithCode(255), "Pictopress Usage: Usage: prog file\\.bmp") << line;
    }
}

}  // namespace
