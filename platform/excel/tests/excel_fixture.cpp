/*
 * Implements the test fixture. SetUp resets the test server's bookkeeping, starts the application
 * through its ProgID and fetches its Workbooks collection. The helpers reach workbooks, sheets and
 * ranges through IDispatch calls by DISPID. TearDown releases the fixture's two references before
 * checking that no server object is still outstanding.
 */
#include "excel_fixture.h"

namespace excel_tests {

void ExcelTest::SetUp() {
    excel_testing::reset();
    app_ = createApplication();
    ASSERT_TRUE(app_);
    workbooks_ = Ref(object(app_.get(), dispid::Workbooks));
    ASSERT_TRUE(workbooks_);
}

void ExcelTest::TearDown() {
    workbooks_.reset();
    app_.reset();
    EXPECT_EQ(excel_testing::outstandingObjects(), 0u) << "a test left references behind";
    excel_testing::stopBookkeeping();
}

Ref createApplication() {
    CLSID clsid{};
    // A negative HRESULT means failure and leaves an empty Ref, which the ASSERT in SetUp then
    // catches.
    if (CLSIDFromProgID(u"Excel.Application", &clsid) < 0) return Ref();
    void* created = nullptr;
    if (CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, &created) < 0) return Ref();
    return Ref(static_cast<IDispatch*>(created));
}

Ref ExcelTest::open(const std::string& path) {
    std::vector<Var> arguments{text(path)};
    // Twelve omitted markers fill the optional parameters after the path, giving the thirteen
    // arguments that Open takes.
    for (int i = 0; i < 12; ++i) arguments.push_back(omitted());
    return Ref(object(workbooks_.get(), dispid::Open, arguments, kMethod));
}

Ref ExcelTest::sheet(IDispatch* workbook, SHORT number, DISPID collection) {
    // collection is Sheets by default or Worksheets, and the sheet number is passed to Item as a
    // VT_I2.
    Ref sheets(object(workbook, collection));
    if (!sheets) return Ref();
    return Ref(object(sheets.get(), dispid::Item, {i2(number)}));
}

Ref ExcelTest::range(IDispatch* worksheet, const std::string& first, const std::string& last) {
    return Ref(object(worksheet, dispid::Range, {text(first), text(last)}));
}

excel_model::Worksheet& ExcelTest::modelSheet(std::size_t worksheet, std::size_t workbook) {
    return state().workbooks.at(workbook)->model->worksheetAt(worksheet);
}

}  // namespace excel_tests
