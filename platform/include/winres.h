// Resource definitions of a program: its dialog templates.
//
// A program's resource file declares each dialog as a DIALOGRESOURCE with its
// controls and registers it in the program's module under its identifier:
//
//     static const DIALOGITEMRESOURCE cancelControls[] = {
//         {"button", "Cancel", IDCANCEL, 64, 74, 50, 14, WS_CHILD | WS_VISIBLE},
//     };
//     static const DialogResourceEntry cancelDialog(
//         IDD_CANCEL, {WS_POPUP | WS_VISIBLE, 0, 0, 0, 186, 95, "Abort", 8, "MS Sans Serif"},
//         cancelControls);
//
// CreateDialogParamA(instance, MAKEINTRESOURCE(IDD_CANCEL), ...) then finds it.
// The entry registers itself when the program starts, so the resource file
// must be linked into the program itself (as a source of the executable or an
// object library), like a compiled resource script; a static library would let
// the linker drop it.
#pragma once

#include "windef.h"
#include "winuser.h"

// One control of a dialog. Positions and sizes are in dialog units.
struct DIALOGITEMRESOURCE {
    LPCSTR windowClass;  // "button", "static" or "edit"
    LPCSTR text;
    WORD id;
    SHORT x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

// The dialog itself, in the standard template form.
struct DIALOGRESOURCE {
    DWORD style;
    DWORD exStyle;
    SHORT x, y, cx, cy;
    LPCSTR caption;
    WORD pointSize;  // with DS_SETFONT
    LPCSTR typeFace;
};

// Adds a dialog template to the program's resources for as long as it exists.
// The template and the control array must outlive the entry (static data).
class DialogResourceEntry {
public:
    template <UINT N>
    DialogResourceEntry(WORD id, const DIALOGRESOURCE& dialog, const DIALOGITEMRESOURCE (&controls)[N])
        : DialogResourceEntry(id, dialog, controls, N) {}
    DialogResourceEntry(WORD id, const DIALOGRESOURCE& dialog, const DIALOGITEMRESOURCE* controls,
                        UINT controlCount);
    ~DialogResourceEntry();
    DialogResourceEntry(const DialogResourceEntry&) = delete;
    DialogResourceEntry& operator=(const DialogResourceEntry&) = delete;

    WORD id;
    DIALOGRESOURCE dialog;
    const DIALOGITEMRESOURCE* controls;
    UINT controlCount;
};
