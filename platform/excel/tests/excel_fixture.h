// A test fixture that starts the application as a client does and reaches
// its objects through the members' DISPIDs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "excel/testing.h"
#include "invoke.h"
#include "workbooks.h"

namespace excel_tests {

namespace dispid {
inline constexpr DISPID Workbooks = 0x23C, Visible = 0x22E, Quit = 0x12E;
inline constexpr DISPID Open = 0x2AA, Close = 0x115;
inline constexpr DISPID Sheets = 0x1E5, Worksheets = 0x1EE, PrintOut = 0x389, PrintPreview = 0x119,
                        SaveCopyAs = 0xAF, Saved = 0x12A;
inline constexpr DISPID Item = 0xAA, Range = 0xC5;
inline constexpr DISPID Value = 0x6, ClearContents = 0x71, Resize = 0x100, EntireColumn = 0xF6, AutoFit = 0xED,
                        NumberFormat = 0xC1, ColumnWidth = 0xF2;
}  // namespace dispid

// A new application object through the ProgID, as a client starts it.
Ref createApplication();

class ExcelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Workbooks.Open of `path` with the twelve optional arguments left out.
    Ref open(const std::string& path);
    Ref sheet(IDispatch* workbook, SHORT number, DISPID collection = dispid::Sheets);
    Ref range(IDispatch* worksheet, const std::string& first, const std::string& last);

    // The model behind the first application's first open workbook.
    const excel_server::ApplicationState& state() const { return excel_testing::application(0); }
    excel_model::Worksheet& modelSheet(std::size_t worksheet, std::size_t workbook = 0);

    Ref app_;
    Ref workbooks_;
};

}  // namespace excel_tests
