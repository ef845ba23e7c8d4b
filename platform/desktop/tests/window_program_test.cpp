// The window program on a display of the test's own: its message boxes answered with keys,
// its print preview closed, and its answer when there is no display.
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/window_program.h"
#include "virtual_display.h"

namespace {

using desktop_testing::Child;
using desktop_testing::environmentWith;
using desktop_testing::VirtualDisplay;

// When the tools are missing, every test of this fixture is skipped. A failed assertion in SetUp
// ends the test before its body runs.
class WindowProgramTest : public testing::Test {
protected:
    void SetUp() override {
        if (!desktop_testing::toolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        display_ = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    }

    // Runs the program with `arguments` on the display, presses `key` on the window titled
    // `title` and gives the program's exit status.
    int answer(const std::vector<std::string>& arguments, const std::string& title, const std::string& key) {
        // WINDOW_PROGRAM names the program to run; the remaining arguments follow it.
        std::vector<std::string> command{WINDOW_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        // The program gets the virtual display as DISPLAY and no Wayland display.
        Child program(command, environmentWith(display_->name()));
        EXPECT_TRUE(program.started());
        const unsigned long window = display_->waitForWindow("^" + title + "$");
        EXPECT_NE(window, 0ul) << "no window titled " << title;
        // Returning early destroys `program`, whose destructor kills it, so a window that never
        // shows cannot hang the test.
        if (window == 0) return -1;
        EXPECT_TRUE(display_->press(window, key));
        // For a message box, the exit status is the ID of the button pressed.
        return program.wait();
    }

    std::unique_ptr<VirtualDisplay> display_;
};

struct BoxCase {
    const char* name;
    UINT style;
    const char* key;
    int answer;
};

// Puts 1 in bits 8 to 11, which runMessageDialog reads as index 1: the second button.
constexpr UINT kDefaultButton2 = 0x100;

TEST_F(WindowProgramTest, MessageBoxesAnswerWithTheButtonTheKeyPresses) {
    // The window title is the caption, box.name. OkEscape answers IDOK because OK is the only
    // button; SecondDefault answers Cancel because Cancel is the second button; YesNoReturn
    // answers Yes, the first button by default.
    const BoxCase cases[] = {
        {"ErrorReturn", MB_OK | MB_ICONERROR, "Return", IDOK},
        {"OkEscape", MB_OK, "Escape", IDOK},
        {"OkCancelEscape", MB_OKCANCEL | MB_ICONWARNING, "Escape", IDCANCEL},
        {"SecondDefault", MB_OKCANCEL | kDefaultButton2, "Return", IDCANCEL},
        {"YesNoReturn", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND, "Return", IDYES},
    };
    for (const BoxCase& box : cases) {
        SCOPED_TRACE(box.name);
        // The style goes as a decimal string, the form the window program parses.
        EXPECT_EQ(answer({"message", box.name, "A text for the box.", std::to_string(box.style)}, box.name, box.key),
                  box.answer);
    }
}

TEST_F(WindowProgramTest, PreviewShowsThePdfUntilEscapeClosesIt) {
    const std::string pdf = (std::filesystem::temp_directory_path() / "window_program_test_preview.pdf").string();
    // Two pages of 595×842 points; destroying the surface finishes the file.
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    cairo_show_page(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    // The preview's exit status is 0 once Escape has closed it.
    EXPECT_EQ(answer({"preview", "two pages - Print Preview", pdf}, "two pages - Print Preview", "Escape"), 0);
    std::filesystem::remove(pdf);
}

TEST_F(WindowProgramTest, AFileThatIsNoPdfOrWrongArgumentsAreABadRequest) {
    const auto environment = environmentWith(display_->name());
    // The program's own executable stands in as a file that Poppler cannot open. None of these
    // three cases opens a window, so wait() needs no key press.
    Child notPdf({WINDOW_PROGRAM, "preview", "Print Preview", WINDOW_PROGRAM}, environment);
    EXPECT_EQ(notPdf.wait(), desktop::kBadRequest);
    // Three arguments where the message request needs five.
    Child tooFew({WINDOW_PROGRAM, "message", "caption only"}, environment);
    EXPECT_EQ(tooFew.wait(), desktop::kBadRequest);
    // "OK" is not a decimal number, so the style is rejected.
    Child notAStyle({WINDOW_PROGRAM, "message", "caption", "text", "OK"}, environment);
    EXPECT_EQ(notAStyle.wait(), desktop::kBadRequest);
}

// A plain test with no fixture, so it runs without Xvfb.
TEST(WindowProgramWithoutDisplay, SaysSoAndTheCallerHasNoAnswer) {
    // This process has no display: ctest takes it away.
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    EXPECT_FALSE(desktop::windowProgramUsable());
    // With neither DISPLAY nor WAYLAND_DISPLAY set, runWindowProgram returns nothing before it
    // starts anything.
    EXPECT_FALSE(desktop::runWindowProgram({"message", "caption", "text", "0"}));
    // environmentWith("") gives an empty DISPLAY, so GTK cannot open a display and the program
    // exits with kNoDisplay.
    Child program({WINDOW_PROGRAM, "message", "caption", "text", "0"}, environmentWith(""));
    EXPECT_EQ(program.wait(), desktop::kNoDisplay);
}

}  // namespace
