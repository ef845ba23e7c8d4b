/*
 * Tests conversion between char arrays and text: which classes give text, how the UTF-16 units are
 * stored, and how describe renders values. The fixture resets the totals, so the text counts each
 * test checks are its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mx/host.h"

namespace {

class MxText : public ::testing::Test {
 protected:
  void SetUp() override { mx_host::resetTotals(); }
};

TEST_F(MxText, NoTextForAnyClassButChar) {
  const char* fields[1] = {"a"};
  const struct {
    const char* name;
    mxArray* array;
  } cases[] = {
      {"double", mxCreateDoubleScalar(65)},
      {"empty double", mxCreateDoubleMatrix(0, 3, mxREAL)},
      {"int8", mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL)},
      {"logical", mxCreateLogicalScalar(true)},
      {"cell", mx_host::cellMatrix(1, 1, {"a"}).release()},
      {"struct", mxCreateStructMatrix(1, 1, 1, fields)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mx_host::Array owned(c.array);
    // A non-char array gives nullptr, makes no text and records no fault.
    EXPECT_EQ(mxArrayToString(owned.get()), nullptr);
  }
  EXPECT_EQ(mx_host::totals().textsMade, 0u);
  EXPECT_TRUE(mx_host::faults().empty());
}

TEST_F(MxText, TextsComeBackAsUtf8) {
  // The widest row is 3 characters. Reading column by column gives 'a',' ','c', then 'b',' ','d',
  // then ' ',' ','e'.
  const char* rows[3] = {"ab", "", "cde"};
  const struct {
    const char* name;
    mxArray* array;
    const char* expected;
  } cases[] = {
      {"plain", mxCreateString("abc"), "abc"},
      {"empty", mxCreateString(""), ""},
      {"beyond ASCII", mxCreateString("h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80"),
       "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // Column by column, shorter rows padded with blanks.
      {"three rows", mxCreateCharMatrixFromStrings(3, rows), "a cb d  e"},
      {"malformed bytes", mxCreateString("a\xFF" "b\xC3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mx_host::Array owned(c.array);
    char* text = mxArrayToString(owned.get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.expected);
    mxFree(text);
  }
  // Each of the five cases makes one text and frees it again.
  EXPECT_EQ(mx_host::totals().textsMade, 5u);
  EXPECT_EQ(mx_host::totals().textsFreed, 5u);
  EXPECT_TRUE(mx_host::faults().empty());
}

TEST_F(MxText, CharsAreSixteenBitUnits) {
  mx_host::Array text(mxCreateString("\xC3\xA9\xF0\x9F\x98\x80"));  // e-acute, then a non-BMP emoji
  // A character outside the BMP takes two 16-bit units, so 2 characters give a length of 3.
  ASSERT_EQ(mxGetN(text.get()), 3u);
  const mxChar* chars = mxGetChars(text.get());
  EXPECT_EQ(chars[0], u'\u00E9');
  EXPECT_EQ(chars[1], 0xD83D);
  EXPECT_EQ(chars[2], 0xDE00);
  mx_host::Array number(mxCreateDoubleScalar(1));
  EXPECT_EQ(mxGetChars(number.get()), nullptr);
}

TEST_F(MxText, DescribeRendersLikeTheCommandWindow) {
  const char* rows[2] = {"ab", "cd"};
  mx_host::Array ints(mxCreateNumericMatrix(1, 2, mxINT16_CLASS, mxREAL));
  // Only the second element is set; the expected text shows the first as 0.
  static_cast<short*>(mxGetData(ints.get()))[1] = -3;
  const struct {
    mxArray* array;
    const char* expected;
  } cases[] = {
      {mxCreateDoubleScalar(0.1), "0.1"},
      {mxCreateDoubleScalar(-2), "-2"},
      {mxCreateDoubleMatrix(0, 0, mxREAL), "[]"},
      {mxCreateDoubleMatrix(0, 3, mxREAL), "zeros(0x3)"},
      {mxCreateString("it's"), "'it''s'"},
      {mxCreateString(""), "''"},
      {mxCreateCharMatrixFromStrings(2, rows), "['ab';'cd']"},
      {mxCreateLogicalScalar(false), "false"},
      {mxDuplicateArray(ints.get()), "int16([0 -3])"},
      {mxCreateCellMatrix(0, 0), "{}"},
      {mxCreateCellMatrix(0, 4), "cell(0x4)"},
  };
  for (const auto& c : cases) {
    mx_host::Array owned(c.array);
    EXPECT_EQ(mx_host::describe(owned.get()), c.expected);
  }
  // A null array renders as <unassigned>.
  EXPECT_EQ(mx_host::describe(nullptr), "<unassigned>");
}

}  // namespace
