/*
 * Tests the application object and module state: a nameless application takes the module's name,
 * message boxes take the current application's title and get an icon from their button style,
 * AFX_MAINTAIN_STATE2 makes a module state current and restores the previous one when it leaves
 * scope, and each dynamically loaded module keeps its own state and name. A recorder from the
 * win32 test hooks collects the boxes, so their owner, text, caption and style can be checked.
 */
#include <gtest/gtest.h>

#include <afxwin.h>
#include <dlfcn.h>

#include "win32/testing.h"

TEST(WinApp, NamelessAppIsTitledAfterItsModule) {
    CWinApp app;
    // The application is visible through AfxGetApp only while the static module state is current,
    // which this guard arranges.
    AFX_MAINTAIN_STATE2 guard(AfxGetStaticModuleState());
    // No name was given, so the name comes from the test executable's module, "mfc_tests".
    EXPECT_STREQ(app.m_pszAppName, "mfc_tests");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(AfxGetAppName(), "mfc_tests");
}

TEST(WinApp, MessageBoxHasTheCurrentAppsTitleAndTheFrameworksIcon) {
    CWinApp app("KZV Quorvel");
    AFX_MAINTAIN_STATE2 guard(AfxGetStaticModuleState());
    win32_testing::MessageBoxRecorder recorder;
    EXPECT_EQ(AfxMessageBox("Couldn't start Excel and get an application 0bject", MB_OK, 0), IDOK);
    EXPECT_EQ(AfxMessageBox("stop", MB_OK | MB_ICONERROR), IDOK);
    // The yes/no box is still expected to return IDOK, so the answer does not follow the button
    // style.
    EXPECT_EQ(AfxMessageBox("sure?", MB_YESNO), IDOK);
    ASSERT_EQ(recorder.boxes().size(), 3u);
    EXPECT_EQ(recorder.boxes()[0].owner, nullptr);
    EXPECT_EQ(recorder.boxes()[0].text, "Couldn't start Excel and get an application 0bject");
    EXPECT_EQ(recorder.boxes()[0].caption, "KZV Quorvel");
    // With no icon given, MB_OK gets MB_ICONEXCLAMATION and MB_YESNO gets MB_ICONQUESTION, while
    // an explicit MB_ICONERROR is kept as it is.
    EXPECT_EQ(recorder.boxes()[0].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(recorder.boxes()[1].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(recorder.boxes()[2].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST(WinApp, WithoutAppTheCaptionIsTheModuleTitle) {
    // This test relies on no earlier test leaving an application current on this thread.
    ASSERT_EQ(AfxGetApp(), nullptr);
    win32_testing::MessageBoxRecorder recorder;
    AfxMessageBox("text");
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].caption, "mfc_tests");
}

TEST(ModuleState, GuardSwitchesTheCurrentStateAndRestoresIt) {
    CWinApp ours("ours");
    // Both applications belong to the static state, and the later one wins, so inside that state
    // AfxGetApp returns theirs and not ours.
    CWinApp theirs("theirs");  // the newest application object is the module's
    AFX_MODULE_STATE other;
    other.m_pCurrentWinApp = &ours;
    // Unguarded, the thread runs under a state of its own that holds no application.
    AFX_MODULE_STATE* unguarded = AfxGetModuleState();
    EXPECT_NE(unguarded, AfxGetStaticModuleState());
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        AFX_MAINTAIN_STATE2 guard(&other);
        EXPECT_EQ(AfxGetModuleState(), &other);
        EXPECT_STREQ(AfxGetAppName(), "ours");
        {
            AFX_MAINTAIN_STATE2 inner(AfxGetStaticModuleState());
            EXPECT_EQ(AfxGetApp(), &theirs);
        }
        EXPECT_EQ(AfxGetApp(), &ours);
    }
    EXPECT_EQ(AfxGetModuleState(), unguarded);
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(ModuleState, EachLoadedModuleHasItsOwnStateAndTitle) {
    // Loaded into the global scope, as some hosts load their plug-ins.
    void* alpha = dlopen(MFC_PROBE_ALPHA, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(alpha, nullptr) << dlerror();
    void* beta = dlopen(MFC_PROBE_BETA, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(beta, nullptr) << dlerror();
    using NameFunction = const char* (*)();
    using StateFunction = void* (*)();
    auto alphaName = reinterpret_cast<NameFunction>(dlsym(alpha, "probeAppName"));
    auto betaName = reinterpret_cast<NameFunction>(dlsym(beta, "probeAppName"));
    auto alphaState = reinterpret_cast<StateFunction>(dlsym(alpha, "probeStaticModuleState"));
    auto betaState = reinterpret_cast<StateFunction>(dlsym(beta, "probeStaticModuleState"));
    ASSERT_TRUE(alphaName && betaName && alphaState && betaState);
    EXPECT_STREQ(alphaName(), "mfc_probe_alpha");
    EXPECT_STREQ(betaName(), "mfc_probe_beta");
    // Each module has a distinct static state, and each differs from the executable's own.
    EXPECT_NE(alphaState(), betaState());
    EXPECT_NE(alphaState(), static_cast<void*>(AfxGetStaticModuleState()));
    EXPECT_EQ(AfxGetApp(), nullptr);  // nothing of theirs became ours
    // The probes are closed in the reverse of the order they were opened.
    dlclose(beta);
    dlclose(alpha);
}
