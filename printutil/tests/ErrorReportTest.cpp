/*
 * Checks the error-reporting helpers. ShowError puts a text in an ownerless error box.
 * FormatLastError builds "<name> failed with error <code>: <system text>" from the thread's last
 * error, and the expected system text comes from FormatMessageA itself.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ErrorReport.h"
#include "win32/testing.h"

namespace {

using win32_testing::MessageBoxRecorder;

std::string SystemText(DWORD code)
{
    LPSTR text = NULL;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, which must be returned
    // with LocalFree. A code the system has no text for leaves text NULL, which gives "".
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, NULL, code,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&text, 0, NULL);
    std::string result = text ? text : "";
    if (text)
        LocalFree(text);
    return result;
}

TEST(ShowError, ShowsTheTextInTheErrorBox)
{
    MessageBoxRecorder boxes;
    ShowError("Unable to create Cancel dialog.");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    EXPECT_EQ(boxes.boxes()[0].text, "Unable to create Cancel dialog.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Pictopress Error");
    EXPECT_EQ(boxes.boxes()[0].style, (UINT)(MB_OK | MB_ICONERROR));
}

TEST(FormatLastError, KeepsTheSystemTextWhole)
{
    std::string systemText = SystemText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(systemText.empty());
    SetLastError(ERROR_FILE_NOT_FOUND);
    // The system's line end stays at the end of the report.
    EXPECT_EQ(FormatLastError("StartDoc"), "StartDoc failed with error 2: " + systemText);
    EXPECT_EQ(systemText.back(), '\n');
}

TEST(FormatLastError, CodeWithoutSystemTextLeavesTheTextEmpty)
{
    ASSERT_EQ(SystemText(0x2468ACE), "");
    SetLastError(0x2468ACE);
    // 0x2468ACE is 38177486 in decimal, and the report writes the code in decimal.
    EXPECT_EQ(FormatLastError("StartPage"), "StartPage failed with error 38177486: ");
}

TEST(FormatLastError, CodeIsWrittenAsASignedNumber)
{
    // Read as a signed 32-bit number, 0x80004005 is -2147467259. Only the start of the report is
    // compared.
    SetLastError(0x80004005u);
    std::string report = FormatLastError("IPicture::Render");
    EXPECT_EQ(report.rfind("IPicture::Render failed with error -2147467259: ", 0), 0u) << report;
}

TEST(FormatLastError, LongNameIsKeptWhole)
{
    std::string name(5000, 'n');
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(FormatLastError(name.c_str()), name + " failed with error 5: " + SystemText(ERROR_ACCESS_DENIED));
}

}  // namespace
