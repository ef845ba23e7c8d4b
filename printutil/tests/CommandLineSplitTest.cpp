/*
 * Checks SplitCommandLine, which cuts a raw command line into tokens on runs of blanks and tabs
 * and treats backslashes as plain characters. A quote left open stops the split and drops the
 * token it began. The function appends to the caller's vector and returns how many tokens that
 * vector holds afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

struct SplitCase {
    const char* name;
    const char* line;
    std::vector<std::string> tokens;
};

// Lets the test framework name each case by its name field rather than printing its raw contents.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

// A quote that starts a token is dropped along with the quote that closes it. Quotes met inside a
// token stay in it, yet still keep blanks within the token, so ab"c d"e is one token.
const SplitCase kSplitCases[] = {
    {"OneBlank", "prog a.bmp", {"prog", "a.bmp"}},
    {"TwoBlanks", "prog  a.bmp", {"prog", "a.bmp"}},
    {"ThreeTokens", "prog a b", {"prog", "a", "b"}},
    {"OneCharacterToken", "prog x", {"prog", "x"}},
    {"OneCharacterFileThenDelete", "prog a -d", {"prog", "a", "-d"}},
    {"QuotedPathsLoseTheirQuotes",
     "\"D:\\Tools\\prog.exe\" \"D:\\My Pictures\\x.bmp\" -d",
     {"D:\\Tools\\prog.exe", "D:\\My Pictures\\x.bmp", "-d"}},
    {"QuotesInsideATokenStay", "prog ab\"c d\"e f", {"prog", "ab\"c d\"e", "f"}},
    {"OpeningAndClosingQuotesDropped", "prog \"ab\"cd ef", {"prog", "abcd", "ef"}},
    {"OnlyTheClosingQuoteIsDropped", "prog \"a\"b\"c d\"", {"prog", "ab\"c d\""}},
    {"UnclosedQuoteEndsThePass", "prog \"x.bmp -d", {"prog"}},
    {"UnclosedQuoteInsideAToken", "prog a b\"c d", {"prog", "a"}},
    {"TabsAndBlankRunsEverywhere", " \t prog\t\ta.bmp  \t -d \t ", {"prog", "a.bmp", "-d"}},
    {"BackslashIsNoEscape", "prog a\\\"b c\\\"", {"prog", "a\\\"b c\\\""}},
    {"EmptyQuotesGiveAnEmptyToken", "prog \"\" -d", {"prog", "", "-d"}},
    {"BlanksOnly", " \t  ", {}},
    {"Empty", "", {}},
};

class SplitCommandLineTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTable, GivesTheTokens)
{
    const SplitCase& c = GetParam();
    std::vector<std::string> tokens;
    EXPECT_EQ(SplitCommandLine(c.line, tokens), (int)c.tokens.size());
    EXPECT_EQ(tokens, c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Examples, SplitCommandLineTable, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(SplitCommandLine, AppendsToTheListAndCountsAllItHolds)
{
    std::vector<std::string> tokens = {"before"};
    // "before" is kept, and the count of 3 covers it as well as the two new tokens.
    EXPECT_EQ(SplitCommandLine("a b", tokens), 3);
    EXPECT_EQ(tokens, (std::vector<std::string>{"before", "a", "b"}));
}

TEST(SplitCommandLine, NullLineAddsNothing)
{
    std::vector<std::string> tokens = {"kept"};
    EXPECT_EQ(SplitCommandLine(nullptr, tokens), 1);
    EXPECT_EQ(tokens, std::vector<std::string>{"kept"});
}

}  // namespace
