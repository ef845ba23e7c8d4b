/*
 * Checks UTF-8 to UTF-16 widening on valid text and on each kind of ill-formed sequence, and
 * narrowing with unpaired surrogates. It also checks BSTR round trips, which must leave the
 * live-BSTR count unchanged.
 */
#include <gtest/gtest.h>

#include "ole/testing.h"
#include "ole/text.h"

namespace {

struct WidenCase {
    const char* name;
    std::string narrow;
    std::u16string wide;
};

}  // namespace

// A truncated sequence gives one U+FFFD, while overlong, surrogate and out-of-range forms give one
// per byte, because their second byte is already rejected and each later byte then stands alone.
TEST(Text, WidensUtf8AndReplacesEachBadSequenceOnce) {
    const WidenCase cases[] = {
        {"ascii", "A1:IV65536", u"A1:IV65536"},
        {"two and three bytes", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", u"Gr\u00FC\u00DF \u20AC"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"Latin-1 byte", "caf\xE9!", u"caf\uFFFD!"},
        {"truncated at the end", "ab\xE2\x82", u"ab\uFFFD"},
        {"truncated before ascii", "\xE2\x82z", u"\uFFFDz"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"embedded zero kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ole::widen(c.narrow), c.wide) << c.name;
    }
}

TEST(Text, NarrowsUtf16AndReplacesUnpairedSurrogates) {
    EXPECT_EQ(ole::narrow(u"Gr\u00FC\u00DF \u20AC \U0001F600"), "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    // Each lone surrogate, high or low, becomes the three UTF-8 bytes of U+FFFD.
    EXPECT_EQ(ole::narrow(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Text, BstrFromNarrowTextAndBack) {
    const long before = ole_testing::liveBstrCount();
    BSTR text = ole::allocBstrFromNarrow("Stra\xC3\x9F" "e");
    ASSERT_NE(text, nullptr);
    // Six characters, because the two-byte UTF-8 sequence widens to one UTF-16 unit.
    EXPECT_EQ(SysStringLen(text), 6u);
    EXPECT_EQ(text[4], u'\u00DF');
    EXPECT_EQ(ole::narrowBstr(text), "Stra\xC3\x9F" "e");
    SysFreeString(text);

    BSTR empty = ole::allocBstrFromNarrow(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
    EXPECT_EQ(ole::narrowBstr(nullptr), "");
    EXPECT_EQ(ole_testing::liveBstrCount(), before);
}
