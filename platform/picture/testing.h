// Test hooks of the picture loader. Only tests include this.
#pragma once

#include <windows.h>

#include <string>

namespace picture_testing {

// Pictures and streams alive now: each goes when its last reference is released.
int LivePictures();
int LiveStreams();

// While one exists, the named call answers `result` at every call and does
// nothing else: "CreateStreamOnHGlobal" and "OleLoadPicture" hand back no
// object (so a success code gives a null stream or picture),
// "IPicture::get_Width" and "IPicture::get_Height" leave their out-parameter
// as it was, and "IPicture::Render" draws nothing. Armings nest; the newest
// matching one answers.
class FailingCall {
public:
    FailingCall(std::string call, HRESULT result);
    ~FailingCall();
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;
};

// While one exists, every picture reports this size in HIMETRIC whatever its
// pixels, and draws all of its pixels into that size. A width of 13 thus
// measures 0 pixels on a screen of 96 pixels per inch. Overrides nest.
class HimetricSizeOverride {
public:
    HimetricSizeOverride(LONG width, LONG height);
    ~HimetricSizeOverride();
    HimetricSizeOverride(const HimetricSizeOverride&) = delete;
    HimetricSizeOverride& operator=(const HimetricSizeOverride&) = delete;
};

}  // namespace picture_testing
