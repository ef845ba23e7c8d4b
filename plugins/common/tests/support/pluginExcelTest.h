// What the plug-in tests against the spreadsheet application share: a folder
// with a template workbook written by openpyxl, the recorded boxes, a fresh
// journal for every test, and a recording printer as the default printer, so
// that a print-out lands in the test rather than on a real printer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "excel/testing.h"
#include "excelTrace.h"
#include "mx/host.h"
#include "printing/testing.h"
#include "pluginCall.h"
#include "win32/testing.h"
#include "workbookFiles.h"

class PluginExcelTest : public testing::Test {
protected:
    void SetUp() override {
        printer = printers.addRecordingPrinter("Recorder");
        printers.setDefaultPrinter("Recorder");
        excel_testing::reset();
        mx_host::resetTotals();
        workbook_files::write(templatePath, templateItems());
        templateBytes = workbook_files::bytes(templatePath);
    }

    // Two worksheets with values, a chart sheet, and widths of their own.
    static std::vector<std::string> templateItems() {
        return {"sheet=Data", "A1:s=Old heading", "B2:n=7", "J20:s=old far", "A300:n=5", "col:A=4", "col:I=30",
                "sheet=Second", "A1:s=second sheet", "C3:n=3.5", "chart=Chart"};
    }

    // The one application object of the call, and its sheets.
    const excel_server::ApplicationState& excelState() const { return excel_testing::application(0); }
    const excel_model::Workbook& openWorkbook() const { return *excelState().workbooks.at(0)->model; }
    const excel_model::Worksheet& openSheet(std::size_t index) const { return openWorkbook().worksheetAt(index); }

    // Every Excel reference of the call is gone, the application's last.
    void expectEveryReferenceReleased() const {
        EXPECT_EQ(excel_testing::outstandingReferences(), 0u);
        ASSERT_FALSE(excel_testing::releaseOrder().empty());
        EXPECT_EQ(excel_testing::releaseOrder().back().kind, "Application");
    }

    // The call kept to the host's rules: nothing refused, texts given back.
    static void expectCleanCall(const mx_host::CallResult& result) {
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
        EXPECT_EQ(result.counts().textsMade, result.counts().textsFreed);
        EXPECT_EQ(result.counts().pastEndReads, 0u);
    }

    static bool holdsSuccess(const mx_host::CallResult& result) {
        const mxArray* status = result.output(0);
        return status != nullptr && mxIsCell(status) && mxGetNumberOfElements(status) == 1 &&
               mxIsChar(mxGetCell(status, 0)) && mx_host::textOf(mxGetCell(status, 0)) == "Success";
    }

    workbook_files::TempFolder folder;
    const std::string templatePath = folder.file("template.xlsx");
    std::string templateBytes;
    win32_testing::MessageBoxRecorder recorder;
    printing_testing::PrinterEnvironment printers;
    std::shared_ptr<printing_testing::RecordingPrinter> printer;
};
