#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cellAddress.h"

namespace {

struct AddressCase {
    int rows;
    int columns;
    const char* address;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.rows << " x " << c.columns; }

class LastCellAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(LastCellAddressTest, NamesTheBlocksBottomRightCell) {
    EXPECT_EQ(lastCellAddress(GetParam().rows, GetParam().columns), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    CellAddress, LastCellAddressTest,
    testing::Values(AddressCase{1, 1, "A1"}, AddressCase{7, 2, "B7"}, AddressCase{1, 25, "Y1"},
                    AddressCase{10, 26, "Z10"}, AddressCase{3, 27, "AA3"}, AddressCase{1, 27, "AA1"},
                    AddressCase{1, 28, "AB1"}, AddressCase{1, 51, "AY1"}, AddressCase{500, 52, "AZ500"},
                    AddressCase{1, 53, "BA1"}, AddressCase{1, 78, "BZ1"}, AddressCase{1, 79, "CA1"},
                    AddressCase{1, 255, "IU1"}, AddressCase{65536, 256, "IV65536"}, AddressCase{1, 257, "IW1"},
                    AddressCase{1, 676, "YZ1"}, AddressCase{1, 677, "ZA1"}, AddressCase{2, 702, "ZZ2"},
                    AddressCase{65537, 1, "A65537"}, AddressCase{2147483647, 1, "A2147483647"},
                    // No column name exists outside 1 to 702: the row number alone.
                    AddressCase{5, 0, "5"}, AddressCase{5, -1, "5"}, AddressCase{5, 703, "5"},
                    AddressCase{5, -2147483647 - 1, "5"}, AddressCase{5, 2147483647, "5"}));

TEST(CellAddress, EveryNamedColumnGetsItsOwnAddressInSpreadsheetOrder) {
    std::set<std::string> seen;
    std::string previous;
    for (int columns = 1; columns <= 702; ++columns) {
        const std::string address = lastCellAddress(1, columns);
        const std::string letters = address.substr(0, address.size() - 1);
        ASSERT_EQ(address.back(), '1');
        ASSERT_TRUE(seen.insert(address).second) << address;
        for (char letter : letters) ASSERT_TRUE(letter >= 'A' && letter <= 'Z') << address;
        // Spreadsheet order: shorter names first, then alphabetical.
        if (!previous.empty()) {
            ASSERT_TRUE(previous.size() < letters.size() || (previous.size() == letters.size() && previous < letters))
                << previous << " before " << letters;
        }
        previous = letters;
    }
}

TEST(CellAddress, JoinsLettersAndTheRowNumber) {
    EXPECT_EQ(cellAddress("A", 14), "A14");
    EXPECT_EQ(cellAddress("C", 513), "C513");
    EXPECT_EQ(cellAddress("D", 65536), "D65536");
}

}  // namespace
