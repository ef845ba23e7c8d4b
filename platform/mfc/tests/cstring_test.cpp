/*
 * Tests the CString features that callers use. These are conversion to a BSTR, where the narrow
 * text is read as UTF-8 and an invalid byte becomes U+FFFD, plus searching, slicing, case-blind
 * comparison, formatting, direct buffer writes and construction from UTF-16 or null.
 */
#include <gtest/gtest.h>

#include <afx.h>

#include "ole/testing.h"
#include "ole/text.h"

TEST(CString, AllocSysStringWidensTheAnsiText) {
    // The BSTR count is taken before the loop, so every BSTR made inside it must be freed by the
    // end.
    const long bstrs = ole_testing::liveBstrCount();
    const struct {
        const char* narrow;
        std::u16string wide;
    } cases[] = {
        {"", u""},
        {"Success", u"Success"},
        {"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC", u"Gr\u00F6\u00DFe \u20AC"},
        {"bad \xFF byte", u"bad \uFFFD byte"},
    };
    for (const auto& c : cases) {
        CString text(c.narrow);
        BSTR wide = text.AllocSysString();
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(std::u16string(wide, SysStringLen(wide)), c.wide) << c.narrow;
        SysFreeString(wide);
    }
    EXPECT_EQ(ole_testing::liveBstrCount(), bstrs);
}

TEST(CString, BasicsTheCallersUse) {
    CString text;
    EXPECT_TRUE(text.IsEmpty());
    text = "A1";
    text += ":";
    text += CString("IV") + "65536";
    EXPECT_EQ(text, "A1:IV65536");
    EXPECT_EQ(text.GetLength(), 10);
    EXPECT_STREQ(static_cast<LPCSTR>(text), "A1:IV65536");
    EXPECT_EQ(text.Find(':'), 2);
    EXPECT_EQ(text.Find("IV"), 3);
    EXPECT_EQ(text.Find('x'), -1);
    EXPECT_EQ(text.Left(2), "A1");
    EXPECT_EQ(text.Mid(3), "IV65536");
    EXPECT_EQ(text.Mid(3, 2), "IV");
    EXPECT_EQ(text.Right(5), "65536");
    // A count longer than the string returns the whole string rather than failing.
    EXPECT_EQ(text.Right(50), text);
    EXPECT_EQ(text.CompareNoCase("a1:iv65536"), 0);

    CString formatted;
    formatted.Format("SCODE: %08lx, \"%s\"", static_cast<unsigned long>(0x80020004), "why");
    EXPECT_EQ(formatted, "SCODE: 80020004, \"why\"");

    CString buffer;
    // GetBuffer(16) leaves room for 16 characters plus the terminator, hence 17 for snprintf;
    // ReleaseBuffer then takes the length from the terminator, which gives 2.
    std::snprintf(buffer.GetBuffer(16), 17, "%d", 42);
    buffer.ReleaseBuffer();
    EXPECT_EQ(buffer, "42");
    EXPECT_EQ(buffer.GetLength(), 2);

    // UTF-16 input is stored as UTF-8, so the ä becomes the two bytes C3 A4.
    CString fromWide(u"M\u00E4rz");
    EXPECT_EQ(fromWide, "M\xC3\xA4rz");
    // A null source gives an empty string rather than failing.
    CString fromNull(static_cast<LPCSTR>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
}
