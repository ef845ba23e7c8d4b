/*
 * Tests parseHeaderFooter by rendering each of its three sections into a compact string with
 * describe and comparing it with the expected text. A second test checks that a field run keeps
 * its field kind and its style.
 */
#include "printing/header_footer.h"

#include <gtest/gtest.h>

namespace {

using printing::HeaderField;
using printing::HeaderRun;
using printing::HeaderSections;
using printing::HeaderStyle;

// A section as "text|text" per run, lines joined by "/", runs with a style other than the plain
// one marked: "*" bold, "_" italic, "u"/"uu" underlined, "-" struck, "[face size]".
std::string describe(const std::vector<printing::HeaderLine>& lines) {
    // Page 7 of 9, and each other field shows its own code letter, so "&D" renders as "D".
    printing::HeaderValues values{7, 9, "D", "T", "F", "A"};
    std::string out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (l) out += "/";
        for (std::size_t r = 0; r < lines[l].size(); ++r) {
            const HeaderRun& run = lines[l][r];
            if (r) out += "|";
            const HeaderStyle& s = run.style;
            if (s.bold) out += "*";
            if (s.italic) out += "_";
            // One 'u' for each underline: "&U" gives one and "&E" gives two.
            out += std::string(static_cast<std::size_t>(s.underlines), 'u');
            if (s.strike) out += "-";
            // Face and size show only when set, the size cut to a whole number, e.g. "[Arial 14]".
            if (!s.family.empty() || s.points) out += "[" + s.family + " " + std::to_string(int(s.points)) + "]";
            out += printing::runText(run, values);
        }
    }
    return out;
}

// The expected strings show that colour codes leave no mark, that returning to a section appends
// to it, that "\r\n" makes a single line break, that a lone trailing "&" is dropped, and that an
// unclosed quoted font drops the rest.
TEST(HeaderFooter, SectionsFieldsAndStylesFromTheCodes) {
    struct Case {
        const char* codes;
        const char* left;
        const char* center;
        const char* right;
    } cases[] = {
        {"", "", "", ""},
        {"Plain &P", "", "Plain |7", ""},  // text before any section code is centred
        {"&LPage &P of &N&C&A&R&D &T", "Page |7| of |9", "A", "D| |T"},
        {"&C&F &&Co", "", "F| &Co", ""},
        {"&L&BBold&B plain &Iit", "*Bold| plain |_it", "", ""},
        {"&L&Uone&U&Etwo&E&Sgone", "uone|uutwo|-gone", "", ""},
        {"&L&\"Arial,Bold Italic\"&14Big&\"-,Regular\"x", "*_[Arial 14]Big|[Arial 14]x", "", ""},
        {"&L&K00FF00green&K01+000!", "green!", "", ""},
        {"&Lone\ntwo\r\n&Bthree&Rr", "one/two/*three", "", "r"},
        {"&Lleft&Ccentre&Lmore", "leftmore", "centre", ""},
        {"&Rtrailing &", "", "", "trailing "},
        {"&R&\"unclosed", "", "", ""},
    };
    for (const Case& c : cases) {
        const HeaderSections s = printing::parseHeaderFooter(c.codes);
        EXPECT_EQ(describe(s.left), c.left) << c.codes;
        EXPECT_EQ(describe(s.center), c.center) << c.codes;
        EXPECT_EQ(describe(s.right), c.right) << c.codes;
    }
}

TEST(HeaderFooter, FieldsKeepTheirKindAndStyle) {
    const HeaderSections s = printing::parseHeaderFooter("&R&BPage &P");
    // "&B" comes before "Page ", so both runs are bold. Run 1 is the "&P" field.
    ASSERT_EQ(s.right.size(), 1u);
    ASSERT_EQ(s.right[0].size(), 2u);
    EXPECT_EQ(s.right[0][1].field, HeaderField::Page);
    EXPECT_TRUE(s.right[0][1].style.bold);
}

}  // namespace
