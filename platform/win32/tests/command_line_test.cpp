// The command line: how the program's arguments are written into it, and the raw-line hook.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "win32/process.h"
#include "win32/testing.h"

namespace {

// The splitter the print utility applies to the line: blanks separate, a
// double quote toggles quoting, a leading quote and the quote that closes it
// are dropped, other quotes are kept, an unclosed token is dropped.
std::vector<std::string> split(const char* line) {
    std::vector<std::string> tokens;
    const char* p = line;
    while (true) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string token;
        bool quoted = false, openedWithQuote = false, closeDropped = false;
        if (*p == '"') {
            quoted = openedWithQuote = true;
            ++p;
        }
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"') {
                quoted = !quoted;
                if (openedWithQuote && !closeDropped) {
                    closeDropped = true;
                    ++p;
                    continue;
                }
            }
            token += *p++;
        }
        if (quoted) break;
        tokens.push_back(token);
    }
    return tokens;
}

TEST(CommandLine, ArgumentsComeBackThroughTheUtilitysSplitter) {
    const std::vector<std::vector<std::string>> cases = {
        {"/opt/bin/Pictopress", "x.bmp"},
        {"Pictopress", "/home/me/My Pictures/x.bmp", "-d"},
        {"Pictopress", "tab\there", "\\\\server\\Office Laser", "-d"},
        {"Pictopress", "a", "-i"},
        {"Pictopress", "ab\"c d\"e"},  // a quote stands as it is
        {"Pictopress"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv;
        for (std::string& a : copies) argv.push_back(a.data());
        win32_detail::SetProcessArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(split(GetCommandLineA()), arguments) << GetCommandLineA();
        // The entry's argument is the line after the program.
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        EXPECT_EQ(split(win32_detail::CommandLineArguments()), rest);
    }
}

TEST(CommandLine, RawLineHookIsReturnedExactly) {
    const char* const lines[] = {"  prog\t\ta.bmp   -d  ", "prog \"x.bmp -d", ""};
    for (const char* line : lines) {
        win32_testing::CommandLineOverride raw(line);
        EXPECT_STREQ(GetCommandLineA(), line);
    }
}

}  // namespace
