// The application's objects as a whole: registration, the member surface,
// references, the journal and the failure hooks, and the application's own
// members (Workbooks, Visible, Quit).
#include <cmath>

#include "excel_fixture.h"

namespace excel_tests {
namespace {

using excel_testing::kDisconnected;

// reset() makes applicationCount() count only the two creations here. Each creation yields a
// distinct object with its own application number and no workbooks. Once the scope's Refs release
// them, no object is outstanding.
TEST(Registration, EveryCreationGivesANewApplicationWithoutWorkbooks) {
    excel_testing::reset();
    {
        Ref first = createApplication();
        Ref second = createApplication();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
        ASSERT_EQ(excel_testing::applicationCount(), 2u);
        EXPECT_TRUE(excel_testing::application(0).workbooks.empty());
        EXPECT_NE(excel_testing::application(0).number, excel_testing::application(1).number);
    }
    EXPECT_EQ(excel_testing::outstandingObjects(), 0u);
}

// ServerUnregistered removes the ProgID for its scope: lookup fails with a negative HRESULT and
// creation yields nothing. Its destructor registers the server again, so the creation after the
// scope succeeds.
TEST(Registration, AnUnregisteredApplicationCannotBeCreated) {
    {
        excel_testing::ServerUnregistered absent;
        CLSID clsid{};
        EXPECT_LT(CLSIDFromProgID(u"Excel.Application", &clsid), 0);
        EXPECT_FALSE(createApplication());
    }
    EXPECT_TRUE(createApplication());
}

// The unknown IID must be refused with E_NOINTERFACE and the out pointer set to null. `count`
// starts at 7 so the check shows GetTypeInfoCount actually wrote 0.
TEST(Registration, TheApplicationAnswersIUnknownAndIDispatchOnly) {
    Ref app = createApplication();
    void* other = nullptr;
    EXPECT_EQ(app->QueryInterface(IID_IUnknown, &other), S_OK);
    // The QueryInterface that succeeded added a reference, which is given back here.
    static_cast<IUnknown*>(other)->Release();
    const IID unknownInterface = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(app->QueryInterface(unknownInterface, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    UINT count = 7;
    EXPECT_EQ(app->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

class Surface : public ExcelTest {};

// Calls that the member table does not know, or that break its argument
// forms, fail with the matching status and change nothing.
TEST_F(Surface, MalformedCallsFailWithTheMatchingStatus) {
    Ref workbook = open(fixturePath());
    Ref worksheet = sheet(workbook.get(), 1);
    Ref cells = range(worksheet.get(), "A1", "B2");
    ASSERT_TRUE(cells);
    struct Case {
        const char* what;
        IDispatch* target;
        DISPID dispid;
        WORD kind;
        std::vector<Var> arguments;
        HRESULT status;
    };
    // The VARIANT holds the application as an IDispatch; the AddRef takes the reference it holds.
    Var objectValue;
    objectValue.get().vt = VT_DISPATCH;
    objectValue.get().pdispVal = app_.get();
    app_->AddRef();
    Var unknownType;
    unknownType.get().vt = VT_UNKNOWN;
    unknownType.get().punkVal = nullptr;
    // The path plus 13 omitted makes 14 arguments, one more than the 13 that Open is journaled
    // with.
    std::vector<Var> thirteen{text(fixturePath())};
    for (int i = 0; i < 13; ++i) thirteen.push_back(omitted());
    // The rules being checked: an unknown DISPID, a known member with the wrong invoke kind, or a
    // member on the wrong object gives DISP_E_MEMBERNOTFOUND. Too many arguments give
    // DISP_E_BADPARAMCOUNT. A required argument absent or omitted gives DISP_E_PARAMNOTOPTIONAL. A
    // wrong type gives DISP_E_TYPEMISMATCH. A number outside 32 bits gives DISP_E_OVERFLOW.
    Case cases[] = {
        {"unknown member", app_.get(), 0x7777, kGet, {}, DISP_E_MEMBERNOTFOUND},
        {"Quit as a get", app_.get(), dispid::Quit, kGet, {}, DISP_E_MEMBERNOTFOUND},
        {"Workbooks as a put", app_.get(), dispid::Workbooks, kPut, {i4(1)}, DISP_E_MEMBERNOTFOUND},
        {"Range on the application", app_.get(), dispid::Range, kGet, {text("A1"), text("A1")},
         DISP_E_MEMBERNOTFOUND},
        {"Visible with a text", app_.get(), dispid::Visible, kPut, {text("yes")}, DISP_E_TYPEMISMATCH},
        {"Workbooks with an argument", app_.get(), dispid::Workbooks, kGet, {i4(1)}, DISP_E_BADPARAMCOUNT},
        {"Open without a file", workbooks_.get(), dispid::Open, kMethod, {}, DISP_E_BADPARAMCOUNT},
        {"Open with 14 arguments", workbooks_.get(), dispid::Open, kMethod, thirteen, DISP_E_BADPARAMCOUNT},
        {"Open with the file left out", workbooks_.get(), dispid::Open, kMethod, {omitted()},
         DISP_E_PARAMNOTOPTIONAL},
        {"Open with a number", workbooks_.get(), dispid::Open, kMethod, {number(1)}, DISP_E_TYPEMISMATCH},
        {"Sheets with an argument", workbook.get(), dispid::Sheets, kGet, {i2(1)}, DISP_E_BADPARAMCOUNT},
        {"PrintOut with 8 arguments", workbook.get(), dispid::PrintOut, kMethod,
         {omitted(), omitted(), omitted(), omitted(), omitted(), omitted(), omitted(), omitted()},
         DISP_E_BADPARAMCOUNT},
        {"SaveCopyAs left out", workbook.get(), dispid::SaveCopyAs, kMethod, {omitted()}, DISP_E_PARAMNOTOPTIONAL},
        {"Range with a number", worksheet.get(), dispid::Range, kGet, {i4(1), text("A1")}, DISP_E_TYPEMISMATCH},
        {"Range with three", worksheet.get(), dispid::Range, kGet, {text("A1"), text("A1"), text("A1")},
         DISP_E_BADPARAMCOUNT},
        {"Value get with an argument", cells.get(), dispid::Value, kGet, {i4(1)}, DISP_E_BADPARAMCOUNT},
        {"Value put without a value", cells.get(), dispid::Value, kPut, {}, DISP_E_PARAMNOTOPTIONAL},
        {"Value put of an object", cells.get(), dispid::Value, kPut, {objectValue}, DISP_E_TYPEMISMATCH},
        {"Value put of an IUnknown", cells.get(), dispid::Value, kPut, {unknownType}, DISP_E_TYPEMISMATCH},
        {"Resize with a text", cells.get(), dispid::Resize, kGet, {text("2"), i4(2)}, DISP_E_TYPEMISMATCH},
        {"Resize beyond 32 bits", cells.get(), dispid::Resize, kGet, {number(1e12), i4(2)}, DISP_E_OVERFLOW},
        {"NumberFormat with a number", cells.get(), dispid::NumberFormat, kPut, {number(1)}, DISP_E_TYPEMISMATCH},
        {"ColumnWidth with a text", cells.get(), dispid::ColumnWidth, kPut, {text("9")}, DISP_E_TYPEMISMATCH},
        {"AutoFit as a put", cells.get(), dispid::AutoFit, kPut, {i4(1)}, DISP_E_MEMBERNOTFOUND},
    };
    // Every failure must leave the result VT_EMPTY.
    for (Case& c : cases) {
        Outcome outcome = call(c.target, c.dispid, c.kind, c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.what;
        EXPECT_EQ(outcome.result.get().vt, VT_EMPTY) << c.what;
    }
    // Still one workbook: none of the failed Open calls opened anything.
    EXPECT_EQ(state().workbooks.size(), 1u);
}

// A put takes its value only as a named argument with DISPID_PROPERTYPUT, which is -3. A
// positional value or another name (5 here) counts as missing. A get refuses named arguments. A
// riid other than IID_NULL is refused. None of the refused calls may change Visible or quit.
TEST_F(Surface, PutsNeedTheirValueAsThePropertyPutArgument) {
    VARIANT value = boolean(true).release();
    DISPPARAMS positional{&value, nullptr, 1, 0};
    EXPECT_EQ(app_->Invoke(dispid::Visible, IID_NULL, 0, kPut, &positional, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTOPTIONAL);
    DISPID named = 5;
    DISPPARAMS wrongName{&value, &named, 1, 1};
    EXPECT_EQ(app_->Invoke(dispid::Visible, IID_NULL, 0, kPut, &wrongName, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTOPTIONAL);
    DISPPARAMS namedOnGet{&value, &named, 1, 1};
    EXPECT_EQ(app_->Invoke(dispid::Workbooks, IID_NULL, 0, kGet, &namedOnGet, nullptr, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(app_->Invoke(dispid::Quit, other, 0, kMethod, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_FALSE(state().visible);
    EXPECT_FALSE(state().quit);
}

TEST_F(Surface, AGetAlsoAnswersTheMethodAndGetKindTogether) {
    // Late-bound clients often ask for a property with both flags.
    Outcome outcome = call(app_.get(), dispid::Workbooks, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    ASSERT_EQ(outcome.status, S_OK);
    ASSERT_EQ(outcome.result.get().vt, VT_DISPATCH);
}

// With a null pVarResult, the Workbooks object that would have been returned is released, so the
// count of outstanding objects is unchanged.
TEST_F(Surface, WithoutAResultLocationAReturnedObjectIsReleased) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    std::size_t before = excel_testing::outstandingObjects();
    EXPECT_EQ(app_->Invoke(dispid::Workbooks, IID_NULL, 0, kGet, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(excel_testing::outstandingObjects(), before);
}

class References : public ExcelTest {};

// Five objects are outstanding, each with one reference; the Sheets collection used by sheet() has
// already gone. An AddRef on the range gives 6 references, 2 of them on the Range. Release returns
// the 1 left.
TEST_F(References, EachObjectCountsItsOwnReferences) {
    Ref workbook = open(fixturePath());
    Ref worksheet = sheet(workbook.get(), 1);
    Ref cells = range(worksheet.get(), "A1", "A1");
    // application, workbooks, workbook, worksheet, range (the Sheets collection is gone)
    EXPECT_EQ(excel_testing::outstandingObjects(), 5u);
    EXPECT_EQ(excel_testing::outstandingReferences(), 5u);
    cells->AddRef();
    EXPECT_EQ(excel_testing::outstandingReferences(), 6u);
    for (const auto& live : excel_testing::liveObjects())
        EXPECT_EQ(live.references, live.kind == "Range" ? 2u : 1u) << live.kind;
    EXPECT_EQ(cells->Release(), 1u);
    // A second range from the same sheet is an object of its own.
    Ref second = range(worksheet.get(), "B2", "C3");
    EXPECT_EQ(excel_testing::outstandingObjects(), 6u);
}

// The Worksheets collection is released inside sheet(), before any reset here. The rest follow in
// the order of the resets, the Application last.
TEST_F(References, ReleaseOrderIsRecorded) {
    Ref workbook = open(fixturePath());
    Ref worksheet = sheet(workbook.get(), 2, dispid::Worksheets);
    Ref cells = range(worksheet.get(), "A1", "A1");
    cells.reset();
    worksheet.reset();
    workbook.reset();
    workbooks_.reset();
    app_.reset();
    std::vector<std::string> kinds;
    for (const auto& released : excel_testing::releaseOrder()) kinds.push_back(released.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"Worksheets", "Range", "Worksheet", "Workbook", "Workbooks",
                                               "Application"}));
    EXPECT_EQ(excel_testing::outstandingObjects(), 0u);
}

// Dropping every reference neither quits nor closes. Only because bookkeeping is on do the
// workbooks stay open for state() to inspect.
TEST_F(References, TheStateOutlivesTheObjects) {
    Ref workbook = open(fixturePath());
    workbook.reset();
    workbooks_.reset();
    app_.reset();
    // Releasing quits nothing, and the bookkeeping keeps the workbooks open.
    EXPECT_FALSE(state().quit);
    EXPECT_EQ(state().workbooks.size(), 1u);
}

class Journal : public ExcelTest {};

// Three entries: the Workbooks get, the Open, and the unknown call. Open shows all 13 arguments,
// the path as a BSTR and the other 12 omitted. The unknown DISPID is journaled with an empty
// member name, its DISPID and DISP_E_MEMBERNOTFOUND.
TEST_F(Journal, RecordsEveryCallInOrderWithItsArguments) {
    Ref workbook = open(fixturePath());
    call(app_.get(), 0x4444, kMethod);
    const auto& journal = excel_testing::journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].member, "_Application.Workbooks");
    EXPECT_EQ(journal[0].object, "Application");
    EXPECT_EQ(journal[1].member, "Workbooks.Open");
    EXPECT_EQ(journal[1].flags, kMethod);
    ASSERT_EQ(journal[1].arguments.size(), 13u);
    EXPECT_EQ(journal[1].arguments[0].type(), VT_BSTR);
    EXPECT_EQ(journal[1].arguments[0].text(), fixturePath());
    for (std::size_t i = 1; i < 13; ++i) EXPECT_TRUE(journal[1].arguments[i].omitted());
    EXPECT_EQ(journal[1].status, S_OK);
    EXPECT_EQ(journal[2].member, "");
    EXPECT_EQ(journal[2].dispid, 0x4444);
    EXPECT_EQ(journal[2].status, DISP_E_MEMBERNOTFOUND);
}

// The journal must hold its own deep copy of the array: after the put, the caller overwrites
// element (0, 1), yet the journal still shows "one". It also keeps the array's shape, two
// dimensions with lower bound 0.
TEST_F(Journal, KeepsADeepCopyOfAnArrayAsItWasSent) {
    Ref workbook = open(fixturePath());
    Ref worksheet = sheet(workbook.get(), 1);
    Ref cells = range(worksheet.get(), "A1", "B1");
    Var values = variantArray(1, 2, {number(1), text("one")});
    ASSERT_EQ(call(cells.get(), dispid::Value, kPut, {values}).status, S_OK);
    // The caller changes its array afterwards; the journal keeps what was sent.
    LONG indexes[2] = {0, 1};
    Var changed = text("changed");
    SafeArrayPutElement(values.get().parray, indexes, &changed.get());

    auto puts = excel_testing::journalOf("Range.Value", kPut);
    ASSERT_EQ(puts.size(), 1u);
    const auto& sent = puts[0].arguments.at(0);
    EXPECT_EQ(sent.type(), VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(sent.dimensions(), 2u);
    EXPECT_EQ(sent.lowerBound(1), 0);
    EXPECT_EQ(sent.count(2), 2);
    EXPECT_EQ(sent.element(0, 0).number(), 1.0);
    EXPECT_EQ(sent.element(0, 1).text(), "one");
}

class Bookkeeping : public ExcelTest {};

// stopBookkeeping also forgets the armed Open failure, so the Open succeeds. With bookkeeping off,
// releasing the application's last reference ends it and closes its workbook, so later calls
// answer kDisconnected. The journal, the release order and the application list all stay empty.
TEST_F(Bookkeeping, WhenOffKeepsNothingAndTheApplicationEndsWithItsLastReference) {
    excel_testing::stopBookkeeping();
    excel_testing::failCall(dispid::Open, kMethod, 1, E_OUTOFMEMORY);
    Ref workbook = open(fixturePath());
    ASSERT_TRUE(workbook);
    ASSERT_EQ(call(app_.get(), dispid::Visible, kPut, {boolean(true)}).status, S_OK);
    workbooks_.reset();
    app_.reset();
    // Visible or not, the workbook closed with the application.
    EXPECT_EQ(call(workbook.get(), dispid::Sheets, kGet).status, kDisconnected);
    workbook.reset();
    EXPECT_TRUE(excel_testing::journal().empty());
    EXPECT_TRUE(excel_testing::releaseOrder().empty());
    EXPECT_EQ(excel_testing::applicationCount(), 0u);
}

class Failures : public ExcelTest {};

// With nth 2, only the second Open fails: it returns E_OUTOFMEMORY with an empty result and opens
// no workbook. The third Open succeeds, and the journal records its S_OK.
TEST_F(Failures, TheNthCallOfAMemberFailsWithTheGivenStatus) {
    excel_testing::failCall(dispid::Open, kMethod, 2, E_OUTOFMEMORY);
    Ref first = open(fixturePath());
    EXPECT_TRUE(first);
    std::vector<Var> arguments{text(fixturePath())};
    Outcome second = call(workbooks_.get(), dispid::Open, kMethod, arguments);
    EXPECT_EQ(second.status, E_OUTOFMEMORY);
    EXPECT_EQ(second.result.get().vt, VT_EMPTY);
    EXPECT_EQ(state().workbooks.size(), 1u);
    EXPECT_EQ(call(workbooks_.get(), dispid::Open, kMethod, arguments).status, S_OK);  // only the second
    EXPECT_EQ(excel_testing::journal().back().status, S_OK);
}

// The injected SCODE, the 16-bit code 424 and the description reach the caller through EXCEPINFO,
// with "Microsoft Excel" as the source. The failure comes before the put acts, so Visible stays
// false, and the journal keeps the description.
TEST_F(Failures, AnInjectedExceptionCarriesItsCodesAndDescription) {
    excel_testing::raiseOnCall(dispid::Visible, kPut, 1, static_cast<SCODE>(0x800A01A8u), 424, "Object required");
    Outcome outcome = call(app_.get(), dispid::Visible, kPut, {boolean(true)});
    EXPECT_EQ(outcome.status, DISP_E_EXCEPTION);
    EXPECT_EQ(outcome.scode, static_cast<SCODE>(0x800A01A8u));
    EXPECT_EQ(outcome.code, 424);
    EXPECT_EQ(outcome.source, "Microsoft Excel");
    EXPECT_EQ(outcome.description, "Object required");
    EXPECT_FALSE(state().visible);
    EXPECT_EQ(excel_testing::journal().back().description, "Object required");
}

class ApplicationMembers : public ExcelTest {};

// Any nonzero number sets Visible, whatever its type: VT_BOOL, VT_I4, VT_I2 or VT_R8 -1. Zero or
// false clears it.
TEST_F(ApplicationMembers, VisibleTakesBooleansAndNumbers) {
    struct Case {
        Var value;
        bool visible;
    } cases[] = {{boolean(true), true}, {boolean(false), false}, {i4(1), true}, {i2(0), false}, {number(-1), true}};
    for (Case& c : cases) {
        ASSERT_EQ(call(app_.get(), dispid::Visible, kPut, {c.value}).status, S_OK);
        EXPECT_EQ(state().visible, c.visible);
    }
}

TEST_F(ApplicationMembers, QuitClosesEverythingUnsavedAndEndsTheObjectsWork) {
    Ref workbook = open(fixturePath());
    Ref worksheet = sheet(workbook.get(), 1);
    Ref cells = range(worksheet.get(), "A1", "A1");
    ASSERT_EQ(call(cells.get(), dispid::Value, kPut, {number(5)}).status, S_OK);
    // The file's bytes are taken before Quit to show that the unsaved write to A1 never reaches
    // the file.
    std::string before = fileBytes(fixturePath());
    ASSERT_EQ(call(app_.get(), dispid::Quit, kMethod).status, S_OK);
    EXPECT_TRUE(state().quit);
    EXPECT_TRUE(state().workbooks.empty());
    EXPECT_EQ(fileBytes(fixturePath()), before);
    for (IDispatch* target : {app_.get(), workbooks_.get(), workbook.get(), worksheet.get(), cells.get()}) {
        // Value serves as any member: objects lacking it may answer DISP_E_MEMBERNOTFOUND instead
        // of kDisconnected.
        Outcome outcome = call(target, dispid::Value, kGet);  // any member
        EXPECT_TRUE(outcome.status == kDisconnected || outcome.status == DISP_E_MEMBERNOTFOUND);
    }
    EXPECT_EQ(call(cells.get(), dispid::Value, kGet).status, kDisconnected);
    EXPECT_EQ(call(app_.get(), dispid::Workbooks, kGet).status, kDisconnected);
    EXPECT_EQ(call(app_.get(), dispid::Quit, kMethod).status, kDisconnected);
    // References still count down as usual.
    cells.reset();
    // Releasing the range leaves the application, workbooks, workbook and worksheet, 4 objects.
    EXPECT_EQ(excel_testing::outstandingObjects(), 4u);
}

}  // namespace
}  // namespace excel_tests
