/*
 * Checks how MessageBoxA reports a box. While a MessageBoxRecorder exists, each call is stored
 * with its text, caption and style, and is answered IDOK. Recorders nest, and the newest takes the
 * boxes until it ends. With no recorder, the caption and text go to standard error.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "win32/testing.h"

TEST(MessageBox, RecorderTakesEveryBoxAndAnswersOk) {
    win32_testing::MessageBoxRecorder recorder;
    EXPECT_EQ(MessageBoxA(nullptr, "first", "Caption", MB_SETFOREGROUND), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "Other", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(recorder.boxes().size(), 2u);
    EXPECT_EQ(recorder.boxes()[0].text, "first");
    EXPECT_EQ(recorder.boxes()[0].caption, "Caption");
    EXPECT_EQ(recorder.boxes()[0].style, static_cast<UINT>(MB_SETFOREGROUND));
    EXPECT_EQ(recorder.boxes()[1].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST(MessageBox, NestedRecorderTakesBoxesUntilItEnds) {
    win32_testing::MessageBoxRecorder outer;
    {
        win32_testing::MessageBoxRecorder inner;
        MessageBoxA(nullptr, "inner", "C", MB_OK);
        EXPECT_EQ(inner.boxes().size(), 1u);
    }
    // Once the inner recorder has ended, the outer one takes boxes again, so it holds only this
    // box and not the inner one.
    MessageBoxA(nullptr, "outer", "C", MB_OK);
    ASSERT_EQ(outer.boxes().size(), 1u);
    EXPECT_EQ(outer.boxes()[0].text, "outer");
}

TEST(MessageBox, WithoutRecorderWritesCaptionAndTextToStandardError) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Something happened", "Title", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: Something happened\n");
}
