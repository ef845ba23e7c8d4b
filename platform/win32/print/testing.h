// Test hooks of the print dialog, device contexts and print jobs. Only tests include this.
#pragma once

#include <optional>
#include <string>

namespace win32_print_testing {

// While one exists, the print dialog talks to this stand-in terminal: it reads the user's
// lines from `input` and writes what it shows into output(). With no input at all
// (std::nullopt) there is no terminal, as when the program runs without one.
class PrintDialogTerminal {
public:
    explicit PrintDialogTerminal(std::optional<std::string> input);
    ~PrintDialogTerminal();
    PrintDialogTerminal(const PrintDialogTerminal&) = delete;
    PrintDialogTerminal& operator=(const PrintDialogTerminal&) = delete;

    // Gives the next line without its line end; false at the input's end.
    bool readLine(std::string& line);
    void write(const std::string& text) { output_ += text; }
    bool hasTerminal() const { return input_.has_value(); }
    const std::string& output() const { return output_; }

private:
    std::optional<std::string> input_;
    std::size_t read_ = 0;
    std::string output_;
    PrintDialogTerminal* previous_;
};

// How many device contexts (the screen's and printers') exist now.
int OpenDeviceContexts();

// While one exists, StartDocA answers a job it starts with 0 instead of a job
// number, as some printer drivers do; the job goes on all the same.
class StartDocAnswersZero {
public:
    StartDocAnswersZero();
    ~StartDocAnswersZero();
    StartDocAnswersZero(const StartDocAnswersZero&) = delete;
    StartDocAnswersZero& operator=(const StartDocAnswersZero&) = delete;
};

}  // namespace win32_print_testing
