// The round trip through the input workbook layout: tabDepositRaw fills a
// template and saves a copy, tabHarvest reads the copy back. The two plug-ins
// each define mexFunction, so they run in two test programs (ctest runs the
// writer first); both take the case from here.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "mx/host.h"

namespace round_trip {

inline std::string folder() { return ROUND_TRIP_FOLDER; }
inline std::string templatePath() { return folder() + "/template.xlsx"; }
inline std::string copyPath() { return folder() + "/copy.xlsx"; }

// Four worksheets with captions of the template's own outside the map, old
// values in the header cells, in the text table and on the numeric sheets.
inline std::vector<std::string> templateItems() {
    return {
        "sheet=Input",
        "A1:s=Quorvel input workbook", "A6:s=Project", "A7:s=Operator", "A8:s=Runs", "A9:s=Site",
        "A10:s=Remark", "A11:s=Factor", "C7:s=Unit", "C8:s=Batch", "C9:s=Lab", "E1:s=Sizes",
        "A13:s=Sample", "B13:s=Code", "C13:s=Note", "D13:s=Group",
        "B6:s=old title", "C6:s=old C6", "D6:s=old D6", "B7:s=old B7", "B8:n=99", "B9:s=old B9",
        "B10:s=old B10", "B11:n=98", "D7:s=old D7", "D8:s=old D8", "D9:s=old D9",
        "A14:s=old A14", "B15:s=old B15", "A17:s=old A17", "B20:s=old B20", "A500:s=old A500",
        "B500:s=old B500", "A501:s=old A501", "B513:s=old B513", "A514:s=old A514",
        "C14:s=old C14", "C16:s=old C16", "C513:s=old C513", "C514:s=old C514",
        "D16:s=old D16", "D17:s=old D17", "D513:s=old D513", "D514:s=old D514",
        "sheet=Data",
        "A1:n=101", "B1:n=102", "C1:n=103", "D1:n=104", "A3:n=131", "C4:n=143", "D4:n=144",
        "sheet=Old",
        "A1:n=201", "A4:n=241", "A5:n=251", "C1:n=203",
        "sheet=Extra",
        "A1:n=301", "C3:n=333",
    };
}

// The ten inputs of tabDepositRaw.
inline std::vector<mx_host::Array> writerInputs() {
    const double nan = std::nan("");
    std::vector<mx_host::Array> inputs;
    inputs.push_back(mx_host::text(templatePath()));
    inputs.push_back(mx_host::cellMatrix(1, 7, {"Alpha project", "3", "North site", "kg", "B-12", "Lab 4", "12.5"}));
    // A number and an empty char array are not written.
    inputs.push_back(mx_host::cellMatrix(3, 3, {"S1", "C1", "G1", "S2", 42.0, "G2", "S3", "C3", ""}));
    inputs.push_back(mx_host::cellMatrix(1, 1, {"Operator Ann"}));
    inputs.push_back(mx_host::cellMatrix(2, 1, {"note 1", "note 2"}));
    inputs.push_back(mx_host::cellMatrix(1, 1, {"remark"}));
    inputs.push_back(mx_host::cellMatrix(2, 3, {1.5, mx_host::Element(), "B", -2.0, nan, 1e6}));
    inputs.push_back(mx_host::cellMatrix(3, 2, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
    inputs.push_back(mx_host::cellMatrix(1, 2, {7.0, 8.0}));
    inputs.push_back(mx_host::text(copyPath()));
    return inputs;
}

// What tabHarvest gives for the copy. Rows are the sheet's: row 14 is the
// lists' first element.
struct ListCell {
    int sheetRow;
    const char* text;
};

inline const std::vector<std::string> fixedFieldTexts = {"Alpha project", "", "North site", "kg", "B-12", "Lab 4", ""};
inline const double fixedFieldNumbers[2] = {3.0, 12.5};  // elements 1 and 6
inline const char fieldB7Text[] = "Operator Ann";
inline const char fieldB10Text[] = "remark";

// Every non-empty cell of the window; every other row reads "". A and B are
// cleared up to row 500, so their old rows from 17 to 500 are gone; C and D
// keep the template's content wherever nothing was written.
inline const std::vector<ListCell> columnA = {{14, "S1"}, {15, "S2"}, {16, "S3"}, {501, "old A501"}};
inline const std::vector<ListCell> columnB = {{14, "C1"}, {16, "C3"}, {513, "old B513"}};
inline const std::vector<ListCell> columnD = {{14, "G1"}, {15, "G2"}, {16, "old D16"}, {17, "old D17"},
                                              {513, "old D513"}};
inline const std::vector<ListCell> columnC = {{14, "note 1"}, {15, "note 2"}, {16, "old C16"}, {513, "old C513"}};

// Column by column; the empty element became 0, 'B' its code, NaN the
// sheet's #NUM!, which reads back as NaN.
inline const std::vector<double> sheet2Block = {1.5, -2.0, 0.0, std::nan(""), 66.0, 1e6};
inline const std::vector<double> sheet3Block = {1.0, 3.0, 5.0, 2.0, 4.0, 6.0};

}  // namespace round_trip
