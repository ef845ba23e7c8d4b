/*
 * Checks the BSTR allocator against the layout callers rely on: a four-byte byte count just before
 * the characters and a terminating zero after them. It also checks null handling, the
 * live-allocation counter and failure injection from ole_testing.
 */
#include <gtest/gtest.h>

#include <ole2.h>

#include <cstring>

#include "ole/testing.h"

TEST(Bstr, KeepsLengthInFrontAndEndsWithZero) {
    const long before = ole_testing::liveBstrCount();
    BSTR text = SysAllocString(u"Excel");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 5u);
    EXPECT_EQ(SysStringByteLen(text), 10u);
    std::uint32_t prefix;
    // The count sits in the four bytes before the returned pointer, and five UTF-16 characters
    // give 10.
    std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
    EXPECT_EQ(prefix, 10u);
    EXPECT_EQ(text[5], u'\0');
    EXPECT_EQ(ole_testing::liveBstrCount(), before + 1);
    SysFreeString(text);
    EXPECT_EQ(ole_testing::liveBstrCount(), before);
}

TEST(Bstr, LengthCountsEmbeddedZerosAndNullIsEmpty) {
    BSTR text = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[2], u'b');
    SysFreeString(text);

    // A null source with a length gives that many characters, all zero.
    BSTR blank = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(blank), 4u);
    EXPECT_EQ(blank[0], u'\0');
    SysFreeString(blank);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, ByteLengthMayBeOdd) {
    BSTR bytes = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    // Three bytes hold one whole UTF-16 unit, so the character length rounds down to 1.
    EXPECT_EQ(SysStringLen(bytes), 1u);
    EXPECT_EQ(std::memcmp(bytes, "abc\0", 4), 0);
    SysFreeString(bytes);
}

TEST(Bstr, AllocationFailureGivesNull) {
    // One allocation is allowed, so "x" succeeds and "y" fails.
    ole_testing::FailAllocations fail(1);
    BSTR first = SysAllocString(u"x");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(SysAllocString(u"y"), nullptr);
    SysFreeString(first);
}
