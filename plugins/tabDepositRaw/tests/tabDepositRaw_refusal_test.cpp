// Calls that tabDepositRaw refuses before Excel is started, and the start failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "excel/testing.h"
#include "mx/host.h"
#include "pluginCall.h"
#include "tabDepositRawInputs.h"
#include "win32/testing.h"

namespace {

using mx_host::Array;

Array cell(mwSize rows, mwSize columns, std::initializer_list<mx_host::Element> rowByRow) {
    return mx_host::cellMatrix(rows, columns, rowByRow);
}

std::vector<Array> validInputs() {
    return plugin_call::inputs(mx_host::text("template.xlsx"),
                               cell(1, 7, {"h0", "h1", "h2", "h3", "h4", "h5", "h6"}), cell(1, 3, {"a", "b", "d"}),
                               cell(1, 1, {"b7"}), cell(1, 1, {"c"}), cell(1, 1, {"b10"}), cell(1, 1, {1.0}),
                               cell(1, 1, {2.0}), cell(1, 1, {3.0}), mx_host::text("copy.xlsx"));
}

// With the application not registered, a call that went past its refusals
// shows the start failure box: a refusal is shown alone.
class TabDepositRawRefusalTest : public testing::Test {
protected:
    excel_testing::ServerUnregistered unregistered;
};

struct WrongInputCase {
    const char* name;
    std::function<void(std::vector<Array>&)> change;
    const char* text;
};

TEST_F(TabDepositRawRefusalTest, InputsThatCannotBeIndexedOrTooFewAreRefusedBeforeExcel) {
    const char* tooFew =
        "tabDepositRaw needs ten inputs: workbookPath, headerTexts, tableTexts, cellB7Text, columnCTexts, "
        "cellB10Text, inputData, oldSourceContribution, sheet4Data and copyPath.";
    const WrongInputCase cases[] = {
        {"no inputs", [](std::vector<Array>& in) { in.clear(); }, tooFew},
        {"nine inputs", [](std::vector<Array>& in) { in.pop_back(); }, tooFew},
        {"six header texts",
         [](std::vector<Array>& in) { in[headerTexts] = cell(1, 6, {"a", "b", "c", "d", "e", "f"}); },
         "headerTexts must be a cell array of at least 7 elements."},
        {"header texts as text", [](std::vector<Array>& in) { in[headerTexts] = mx_host::text("abcdefgh"); },
         "headerTexts must be a cell array of at least 7 elements."},
        {"table of two columns", [](std::vector<Array>& in) { in[tableTexts] = cell(1, 2, {"a", "b"}); },
         "tableTexts must be a cell matrix of at least 3 columns."},
        {"numeric table", [](std::vector<Array>& in) { in[tableTexts] = mx_host::number(1); },
         "tableTexts must be a cell matrix of at least 3 columns."},
        {"no B7 element", [](std::vector<Array>& in) { in[cellB7Text] = Array(mxCreateCellMatrix(0, 0)); },
         "cellB7Text must be a cell array of at least 1 element."},
        {"column C of rows without columns",
         [](std::vector<Array>& in) { in[columnCTexts] = Array(mxCreateCellMatrix(3, 0)); },
         "columnCTexts must be a cell matrix of at least 1 column."},
        {"B10 as text", [](std::vector<Array>& in) { in[cellB10Text] = mx_host::text("b10"); },
         "cellB10Text must be a cell array of at least 1 element."},
        {"numeric inputData", [](std::vector<Array>& in) { in[inputData] = mx_host::number(1); },
         "inputData must be a cell array."},
        {"text oldSourceContribution",
         [](std::vector<Array>& in) { in[oldSourceContribution] = mx_host::text("x"); },
         "oldSourceContribution must be a cell array."},
        {"numeric sheet4Data",
         [](std::vector<Array>& in) { in[sheet4Data] = Array(mxCreateDoubleMatrix(2, 2, mxREAL)); },
         "sheet4Data must be a cell array."},
    };
    for (const WrongInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        win32_testing::MessageBoxRecorder boxes;
        std::vector<Array> in = validInputs();
        c.change(in);
        const mx_host::CallResult result = plugin_call::withInputs(in);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].caption, "KZV Quorvel 5.0 Wrong Input");
        EXPECT_EQ(boxes.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
        EXPECT_EQ(result.counts().pastEndReads, 0u);
    }
}

// Tables and column lists without rows are read no further, and paths that
// are no text are empty texts: no refusal.
TEST_F(TabDepositRawRefusalTest, EmptyTablesAndPathsOfOtherClassesGoOnToStartExcel) {
    const std::pair<const char*, std::function<void(std::vector<Array>&)>> cases[] = {
        {"empty tables",
         [](std::vector<Array>& in) {
             in[tableTexts] = Array(mxCreateCellMatrix(0, 0));
             in[columnCTexts] = Array(mxCreateCellMatrix(0, 0));
         }},
        {"numeric workbookPath", [](std::vector<Array>& in) { in[workbookPath] = mx_host::number(1); }},
        {"cell copyPath", [](std::vector<Array>& in) { in[copyPath] = cell(1, 1, {"copy.xlsx"}); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        std::vector<Array> in = validInputs();
        change(in);
        win32_testing::MessageBoxRecorder boxes;
        const mx_host::CallResult result = plugin_call::withInputs(in);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Couldn't start Excel and get an application 0bject");
        EXPECT_EQ(boxes.boxes()[0].caption, "tabDepositRaw");
        EXPECT_EQ(result.output(0), nullptr);
        EXPECT_TRUE(result.faults().empty()) << result.faults().front();
        EXPECT_EQ(result.counts().textsMade, 0u) << "no input is read before Excel is started";
    }
}

}  // namespace
