#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "fakeDispatch.h"
#include "mfc/testing.h"
#include "mx/host.h"
#include "ole/server_registry.h"
#include "pluginFrame.h"
#include "win32/testing.h"

extern CWinApp theApp;

namespace {

// {6A1D39C0-0C4B-4E0C-9C11-3E7F1B6A2D55}: the fake's own class.
constexpr CLSID fakeClassId = {0x6a1d39c0, 0x0c4b, 0x4e0c, {0x9c, 0x11, 0x3e, 0x7f, 0x1b, 0x6a, 0x2d, 0x55}};

COleDispatchException* dispatchException(SCODE code, const std::string& description) {
    auto* e = new COleDispatchException(description.c_str(), 0, 1004);
    e->m_scError = code;
    return e;
}

struct ReportCase {
    const char* name;
    std::function<void()> raise;
    std::string text;
    const char* caption;
};

TEST(PluginFrame, EachKindOfFailureGetsItsReport) {
    const std::string d967(967, 'd');
    const ReportCase cases[] = {
        {"COleException", [] { AfxThrowOleException(DISP_E_PARAMNOTFOUND); }, "COleException. SCODE: 80020004.",
         "KZV Quorvel 5.0 COleException"},
        {"COleException S_OK", [] { AfxThrowOleException(S_OK); }, "COleException. SCODE: 00000000.",
         "KZV Quorvel 5.0 COleException"},
        {"COleDispatchException", [] { throw dispatchException(static_cast<SCODE>(0x800A03EC), "No such file"); },
         "COleDispatchException. SCODE: 800a03ec, Description: \"No such file\".",
         "KZV Quorvel 5.0 COleDispatchException"},
        {"COleDispatchException SCODE 0", [] { throw dispatchException(0, ""); },
         "COleDispatchException. SCODE: 00000000, Description: \"\".", "KZV Quorvel 5.0 COleDispatchException"},
        {"description of 967", [d967] { throw dispatchException(1, d967); },
         "COleDispatchException. SCODE: 00000001, Description: \"" + d967 + "\".",
         "KZV Quorvel 5.0 COleDispatchException"},
        {"description of 968", [d967] { throw dispatchException(1, d967 + "X"); },
         "COleDispatchException. SCODE: 00000001, Description: \"" + d967 + "\".",
         "KZV Quorvel 5.0 COleDispatchException"},
        {"description of 2000", [d967] { throw dispatchException(1, d967 + std::string(1033, 'Y')); },
         "COleDispatchException. SCODE: 00000001, Description: \"" + d967 + "\".",
         "KZV Quorvel 5.0 COleDispatchException"},
        // A character of two bytes across the limit is left out whole.
        {"UTF-8 across the limit", [] { throw dispatchException(1, std::string(966, 'u') + "é"); },
         "COleDispatchException. SCODE: 00000001, Description: \"" + std::string(966, 'u') + "\".",
         "KZV Quorvel 5.0 COleDispatchException"},
        {"memory exception", [] { AfxThrowMemoryException(); }, "General Exception caught.",
         "KZV Quorvel 5.0 Catch-All"},
        {"framework exception", [] { throw new CException(); }, "General Exception caught.",
         "KZV Quorvel 5.0 Catch-All"},
        {"C++ exception", [] { throw std::runtime_error("x"); }, "General Exception caught.",
         "KZV Quorvel 5.0 Catch-All"},
        {"anything", [] { throw 7; }, "General Exception caught.", "KZV Quorvel 5.0 Catch-All"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const long exceptionsBefore = mfc_testing::liveExceptionCount();
        win32_testing::MessageBoxRecorder recorder;
        runGuarded(c.raise);
        ASSERT_EQ(recorder.boxes().size(), 1u);
        const auto& box = recorder.boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_LE(box.text.size(), 1023u);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.style, static_cast<UINT>(MB_SETFOREGROUND));
        // The caught exception object was released.
        EXPECT_EQ(mfc_testing::liveExceptionCount(), exceptionsBefore);
    }
}

TEST(PluginFrame, TheLongestDescriptionFillsTheBufferExactly) {
    win32_testing::MessageBoxRecorder recorder;
    runGuarded([] { throw dispatchException(static_cast<SCODE>(0xFFFFFFFF), std::string(5000, 'z')); });
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.size(), 1023u);
}

// Records, when it is destroyed, how many boxes had been shown by then.
struct Witness {
    const win32_testing::MessageBoxRecorder& recorder;
    std::vector<std::string>& log;
    std::string name;
    ~Witness() { log.push_back(name + " gone after " + std::to_string(recorder.boxes().size()) + " boxes"); }
};

TEST(PluginFrame, LocalsAreGoneBeforeTheReport) {
    win32_testing::MessageBoxRecorder recorder;
    std::vector<std::string> log;
    runGuarded([&] {
        Witness first{recorder, log, "first"};
        Witness second{recorder, log, "second"};
        AfxThrowOleException(E_FAIL);
    });
    EXPECT_EQ(log, (std::vector<std::string>{"second gone after 0 boxes", "first gone after 0 boxes"}));
    EXPECT_EQ(recorder.boxes().size(), 1u);
}

TEST(PluginFrame, OnlyTheWorkRunsUnderTheModulesState) {
    // Outside the work the thread runs under another state: its own default,
    // or the state of whoever called in.
    AFX_MODULE_STATE callersState;
    for (const bool callerGuarded : {false, true}) {
        std::optional<AFX_MAINTAIN_STATE2> caller;
        if (callerGuarded) caller.emplace(&callersState);
        AFX_MODULE_STATE* before = AfxGetModuleState();
        ASSERT_NE(before, AfxGetStaticModuleState());
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(callerGuarded ? "caller's state" : "thread's default") +
                         (fails ? ", work fails" : ", work succeeds"));
            AFX_MODULE_STATE* during = nullptr;
            AFX_MODULE_STATE* atTheReport = nullptr;
            win32_testing::MessageBoxRecorder recorder;
            recorder.whenShown([&] { atTheReport = AfxGetModuleState(); });
            runGuarded([&] {
                during = AfxGetModuleState();
                if (fails) AfxThrowOleException(E_FAIL);
            });
            EXPECT_EQ(during, AfxGetStaticModuleState());
            EXPECT_EQ(AfxGetModuleState(), before);
            EXPECT_EQ(recorder.boxes().size(), fails ? 1u : 0u);
            if (fails) {
                EXPECT_EQ(atTheReport, before);
            }
        }
    }
}

TEST(PluginFrame, WorkRunsWithThePlugInsNamelessApplication) {
    CWinApp* current = nullptr;
    std::string title;
    runGuarded([&] {
        current = AfxGetApp();
        title = AfxGetAppName();
    });
    EXPECT_EQ(current, &theApp);
    EXPECT_EQ(title, "plugins_common_tests");
}

TEST(PluginFrame, UnregisteredExcelShowsOnlyTheStartFailureBox) {
    ole::unregisterServer("Excel.Application");
    win32_testing::MessageBoxRecorder recorder;
    bool started = true;
    runGuarded([&] {
        _Application application;
        started = startExcel(application);
        EXPECT_EQ(application.m_lpDispatch, nullptr);
    });
    EXPECT_FALSE(started);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "Couldn't start Excel and get an application 0bject");
    EXPECT_EQ(recorder.boxes()[0].caption, "plugins_common_tests");
    EXPECT_EQ(recorder.boxes()[0].style & 0xF, static_cast<UINT>(MB_OK));
}

TEST(PluginFrame, EveryStartMakesANewApplicationObject) {
    auto world = std::make_shared<FakeWorld>();
    int made = 0;
    ole::ServerRegistration registration("Excel.Application", fakeClassId, [&]() -> IUnknown* {
        ++made;
        return FakeDispatch::create(world);
    });
    win32_testing::MessageBoxRecorder recorder;
    for (int call = 0; call < 2; ++call) {
        runGuarded([&] {
            ExcelHolders excel;
            EXPECT_TRUE(startExcel(excel.application));
            EXPECT_NE(excel.application.m_lpDispatch, nullptr);
        });
    }
    EXPECT_EQ(made, 2);
    EXPECT_EQ(world->outstandingReferences, 0);
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST(PluginFrame, HoldersAreReleasedRangesFirstAndTheApplicationLast) {
    auto world = std::make_shared<FakeWorld>();
    std::vector<std::string> order;
    {
        ExcelHolders excel;
        // Each holder gets an object whose last release is logged by name.
        excel.application.AttachDispatch(FakeDispatch::create(world));
        excel.workbook.AttachDispatch(FakeDispatch::create(world));
        excel.worksheet.AttachDispatch(FakeDispatch::create(world));
        excel.workbooks.AttachDispatch(FakeDispatch::create(world));
        excel.sheets.AttachDispatch(FakeDispatch::create(world));
        excel.range.AttachDispatch(FakeDispatch::create(world));
        world->releaseLog = &order;
        world->names = {{excel.application.m_lpDispatch, "application"}, {excel.workbook.m_lpDispatch, "workbook"},
                        {excel.worksheet.m_lpDispatch, "worksheet"},     {excel.workbooks.m_lpDispatch, "workbooks"},
                        {excel.sheets.m_lpDispatch, "sheets"},           {excel.range.m_lpDispatch, "range"}};
    }
    EXPECT_EQ(order, (std::vector<std::string>{"range", "sheets", "workbooks", "worksheet", "workbook", "application"}));
}

TEST(StatusCell, StaysEmptyUntilSuccessIsStored) {
    mx_host::Array cell(makeStatusCell());
    EXPECT_TRUE(mxIsCell(cell.get()));
    EXPECT_EQ(mxGetM(cell.get()), 1u);
    EXPECT_EQ(mxGetN(cell.get()), 1u);
    EXPECT_EQ(mxGetCell(cell.get(), 0), nullptr);
    mxArray* plhs[1] = {nullptr};
    storeSuccess(cell.get(), plhs);
    EXPECT_EQ(plhs[0], cell.get());
    EXPECT_EQ(mx_host::textOf(mxGetCell(cell.get(), 0)), "Success");
}

}  // namespace
