// Speed and memory of the spreadsheet application's heavy path, through its
// automation interface as the plug-ins use it: a 65536 x 256 block of numbers
// put with one Range.Value put, the workbook saved with SaveCopyAs, and the
// block read back with one Range.Value get; the block's columns fitted
// to their texts; and tabHarvest's part of the work for one block: the copy
// opened with Workbooks.Open, the block got, the workbooks closed.
// workbook_bench has the same block written by libxlsxwriter as the reference.
// Run: build/bin/excel_server_bench [--doubles] [scratch folder]
//   --doubles  puts an array of doubles (as tabDepositRaw does) instead of VARIANTs
#include <ole2.h>
#include <xlsxwriter.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "measure.h"
#include "ole/text.h"

namespace {

using bench::Phase;
using bench::value;

// The block fills A1:IV65536, 65536 rows by 256 columns (IV is column 9 × 26 + 22 = 256), so
// kCells is 16,777,216.
constexpr LONG kRows = 65536;
constexpr LONG kColumns = 256;
constexpr double kCells = double(kRows) * kColumns;

// Thrown by check with the label of the call that failed and its HRESULT; main catches it, prints
// both and exits with 1.
struct Failed {
    const char* what;
    HRESULT status;
};

// Any negative HRESULT is a failure; S_FALSE and other non-negative codes pass.
void check(HRESULT status, const char* what) {
    if (status < 0) throw Failed{what, status};
}

// One member call; arguments in call order, a put's value last.
HRESULT invoke(IDispatch* object, DISPID dispid, WORD kind, std::vector<VARIANT> arguments, VARIANT* result) {
    // IDispatch::Invoke takes its arguments last first, hence the reversal; the VARIANTs are
    // copied as plain structs, so strings and arrays in them stay the caller's to clear after the
    // call.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    // A property put must name its value with DISPID_PROPERTYPUT as its one named argument; other
    // calls pass no named arguments.
    DISPID put = DISPID_PROPERTYPUT;
    bool isPut = kind == DISPATCH_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), isPut ? &put : nullptr, UINT(reversed.size()), isPut ? 1u : 0u};
    EXCEPINFO info{};
    HRESULT status = object->Invoke(dispid, IID_NULL, 0, kind, &params, result, &info, nullptr);
    // On DISP_E_EXCEPTION the server's description is printed; the strings in info are freed
    // whatever the status, and SysFreeString ignores null ones.
    if (status == DISP_E_EXCEPTION) std::printf("exception: %s\n", ole::narrowBstr(info.bstrDescription).c_str());
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    return status;
}

// Returns the object member's pdispVal, which the caller then owns and must Release; a failing
// call throws Failed instead.
IDispatch* getObject(IDispatch* from, DISPID dispid, std::vector<VARIANT> arguments, WORD kind, const char* what) {
    VARIANT result;
    VariantInit(&result);
    check(invoke(from, dispid, kind, std::move(arguments), &result), what);
    return result.pdispVal;
}

// The caller must VariantClear the result to free its BSTR.
VARIANT textArgument(const char* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = ole::allocBstrFromNarrow(text);
    return v;
}

SAFEARRAY* makeBlock(bool doubles) {
    // Zero-based bounds with rows as the first dimension; elements lie column by column, so index
    // is column × 65536 + row, and row 0 of column 1 is element 65536.
    SAFEARRAYBOUND bounds[2] = {{ULONG(kRows), 0}, {ULONG(kColumns), 0}};
    SAFEARRAY* array = SafeArrayCreate(doubles ? VT_R8 : VT_VARIANT, 2, bounds);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::size_t index = 0;  // rows vary fastest
    for (LONG column = 0; column < kColumns; ++column)
        for (LONG row = 0; row < kRows; ++row, ++index) {
            if (doubles) {
                // value counts rows and columns from 1, as cells do, so element 0 holds value(1,
                // 1), the number for A1.
                static_cast<double*>(data)[index] = value(row + 1, column + 1);
            } else {
                VARIANT& element = static_cast<VARIANT*>(data)[index];
                element.vt = VT_R8;
                element.dblVal = value(row + 1, column + 1);
            }
        }
    SafeArrayUnaccessData(array);
    return array;
}

}  // namespace

int main(int argc, char** argv) {
    bool doubles = false;
    std::string base = std::filesystem::temp_directory_path().string();
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--doubles")
            doubles = true;
        else
            base = argv[i];
    }
    std::string folder = base + "/excel-server-bench-XXXXXX";
    // mkdtemp replaces the six X's in the string itself, so folder then names the new directory.
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string empty = folder + "/empty.xlsx";
    const std::string copy = folder + "/copy.xlsx";
    {
        // An empty workbook with one sheet, written by libxlsxwriter, gives Workbooks.Open a file
        // whose sheet takes the block.
        lxw_workbook* start = workbook_new(empty.c_str());
        workbook_add_worksheet(start, nullptr);
        workbook_close(start);
    }
    std::printf("block of %d x %d numbers (%.0f cells), %s array\n", kRows, kColumns, kCells,
                doubles ? "double" : "VARIANT");

    IDispatch *application = nullptr, *workbooks = nullptr, *workbook = nullptr, *sheets = nullptr,
              *sheet = nullptr, *range = nullptr;
    int exitCode = 0;
    try {
        CLSID clsid{};
        check(CLSIDFromProgID(u"Excel.Application", &clsid), "CLSIDFromProgID");
        void* created = nullptr;
        check(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, &created), "CoCreateInstance");
        application = static_cast<IDispatch*>(created);
        // Members are reached by fixed DISPIDs, each labelled by the string handed to check.
        workbooks = getObject(application, 0x23C, {}, DISPATCH_PROPERTYGET, "Workbooks");
        VARIANT omitted;
        VariantInit(&omitted);
        // An omitted optional argument is passed as VT_ERROR with DISP_E_PARAMNOTFOUND; the file
        // name and twelve of these make Open's thirteen arguments.
        omitted.vt = VT_ERROR;
        omitted.scode = DISP_E_PARAMNOTFOUND;
        std::vector<VARIANT> open{textArgument(empty.c_str())};
        open.insert(open.end(), 12, omitted);
        workbook = getObject(workbooks, 0x2AA, open, DISPATCH_METHOD, "Workbooks.Open");
        VariantClear(&open[0]);
        sheets = getObject(workbook, 0x1E5, {}, DISPATCH_PROPERTYGET, "Sheets");
        VARIANT one;
        VariantInit(&one);
        one.vt = VT_I2;
        one.iVal = 1;
        // Sheets.Item with the short integer 1: the first sheet.
        sheet = getObject(sheets, 0xAA, {one}, DISPATCH_PROPERTYGET, "Sheets.Item");
        VARIANT first = textArgument("A1"), last = textArgument("IV65536");
        range = getObject(sheet, 0xC5, {first, last}, DISPATCH_PROPERTYGET, "Range");
        VariantClear(&first);
        VariantClear(&last);

        VARIANT block;
        VariantInit(&block);
        {
            Phase phase("build the value array (client)");
            block.parray = makeBlock(doubles);
            // VariantClear on block later destroys the array through this vt.
            block.vt = VT_ARRAY | (doubles ? VT_R8 : VT_VARIANT);
            phase.finish();
        }
        {
            Phase phase("Range.Value put");
            check(invoke(range, 0x6, DISPATCH_PROPERTYPUT, {block}, nullptr), "Range.Value put");
            const long grown = phase.finish().grownKiB;
            // The resident growth over the put, spread over 16,777,216 cells: 1,048,576 KiB grown
            // would read as 64 bytes a cell.
            std::printf("%-34s %8.1f bytes a cell\n", "  model", grown * 1024.0 / kCells);
        }
        VariantClear(&block);
        {
            Phase phase("SaveCopyAs");
            VARIANT name = textArgument(copy.c_str());
            // SaveCopyAs writes copy.xlsx and leaves the open workbook open, so the later phases
            // keep working on it.
            check(invoke(workbook, 0xAF, DISPATCH_METHOD, {name}, nullptr), "SaveCopyAs");
            VariantClear(&name);
            phase.finish();
            std::printf("%-34s %8.1f MiB\n", "  file", double(std::filesystem::file_size(copy)) / (1 << 20));
        }
        {
            Phase phase("EntireColumn.AutoFit");
            IDispatch* columns = getObject(range, 0xF6, {}, DISPATCH_PROPERTYGET, "EntireColumn");
            HRESULT status = invoke(columns, 0xED, DISPATCH_METHOD, {}, nullptr);
            // Released before check, so a failing AutoFit throws only after columns is freed.
            columns->Release();
            check(status, "AutoFit");
            phase.finish();
        }
        VARIANT back;
        VariantInit(&back);
        {
            Phase phase("Range.Value get");
            check(invoke(range, 0x6, DISPATCH_PROPERTYGET, {}, &back), "Range.Value get");
            phase.finish();
        }
        std::size_t wrong = 0;
        void* data = nullptr;
        // The array read back is taken as VARIANTs laid out as the put's block was, and each
        // element is compared with the number that was put; any difference makes the exit code 1.
        SafeArrayAccessData(back.parray, &data);
        for (LONG column = 0, index = 0; column < kColumns; ++column)
            for (LONG row = 0; row < kRows; ++row, ++index)
                wrong += static_cast<VARIANT*>(data)[index].dblVal != value(row + 1, column + 1);
        SafeArrayUnaccessData(back.parray);
        VariantClear(&back);
        std::printf("%-34s %zu cells differ\n", "  check", wrong);
        if (wrong) exitCode = 1;
        {
            Phase phase("open the copy, get the block, close");
            std::vector<VARIANT> openCopy{textArgument(copy.c_str())};
            openCopy.insert(openCopy.end(), 12, omitted);
            IDispatch* opened = getObject(workbooks, 0x2AA, openCopy, DISPATCH_METHOD, "Workbooks.Open");
            VariantClear(&openCopy[0]);
            IDispatch* openedSheets = getObject(opened, 0x1E5, {}, DISPATCH_PROPERTYGET, "Sheets");
            IDispatch* openedSheet = getObject(openedSheets, 0xAA, {one}, DISPATCH_PROPERTYGET, "Sheets.Item");
            VARIANT from = textArgument("A1"), to = textArgument("IV65536");
            IDispatch* block = getObject(openedSheet, 0xC5, {from, to}, DISPATCH_PROPERTYGET, "Range");
            VariantClear(&from);
            VariantClear(&to);
            VARIANT values;
            VariantInit(&values);
            const HRESULT got = invoke(block, 0x6, DISPATCH_PROPERTYGET, {}, &values);
            VariantClear(&values);
            // Released before check(got), so a failed get throws after these objects are freed.
            for (IDispatch* object : {block, openedSheet, openedSheets, opened}) object->Release();
            check(got, "Range.Value get");
            // Workbooks.Close acts on the whole collection, so the first workbook is closed along
            // with the copy.
            check(invoke(workbooks, 0x115, DISPATCH_METHOD, {}, nullptr), "Workbooks.Close");
            phase.finish();
        }
    } catch (const Failed& failure) {
        std::printf("%s failed: %08lx\n", failure.what, static_cast<unsigned long>(failure.status));
        exitCode = 1;
    }
    // Released in reverse order of getting; a pointer left null because an earlier call threw is
    // skipped.
    for (IDispatch* object : {range, sheet, sheets, workbook, workbooks, application})
        if (object) object->Release();
    // The scratch folder goes with both workbooks, whether or not a phase failed.
    std::filesystem::remove_all(folder);
    return exitCode;
}
