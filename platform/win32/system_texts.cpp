// FormatMessageA with FORMAT_MESSAGE_FROM_SYSTEM: the system's text for an
// error code. The texts are this platform's own; each ends in "\r\n" as the
// system's message texts do.
#include <windows.h>

#include <cstring>

#include "win32/injected_failures.h"

namespace {

struct SystemText {
    DWORD code;
    const char* text;
};

// Searched front to back, so only the first entry for a code is ever used.
const SystemText systemTexts[] = {
    {ERROR_SUCCESS, "The operation succeeded.\r\n"},
    {ERROR_INVALID_FUNCTION, "The function is not valid for this object.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The file cannot be found.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The path cannot be found.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open in this process.\r\n"},
    {ERROR_ACCESS_DENIED, "Access to the object was denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle does not name an open object.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory to carry out this command.\r\n"},
    {ERROR_OUTOFMEMORY, "There is not enough memory to complete this operation.\r\n"},
    {ERROR_WRITE_PROTECT, "The medium is protected against writing.\r\n"},
    {ERROR_READ_FAULT, "The device could not be read.\r\n"},
    {ERROR_NOT_READY, "The device is not ready to take the request.\r\n"},
    {ERROR_GEN_FAILURE, "The device attached to the system is not working.\r\n"},
    {ERROR_SHARING_VIOLATION, "The file cannot be opened because another process is using it.\r\n"},
    {ERROR_HANDLE_EOF, "The end of the file has been reached.\r\n"},
    {ERROR_NOT_SUPPORTED, "This request is not supported.\r\n"},
    {ERROR_PRINT_CANCELLED, "The print job was cancelled.\r\n"},
    {ERROR_FILE_EXISTS, "The file already exists.\r\n"},
    {ERROR_INVALID_PARAMETER, "A parameter of the call is not valid.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space left on the disk.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer passed to the call is too small for the data.\r\n"},
    {ERROR_INVALID_NAME, "The file name, folder name or volume label is not valid.\r\n"},
    {ERROR_MOD_NOT_FOUND, "The module cannot be found.\r\n"},
    {ERROR_DISCARDED, "The memory block has been discarded.\r\n"},
    {ERROR_NOT_LOCKED, "The memory block is not locked.\r\n"},
    {ERROR_ALREADY_EXISTS, "The object already exists.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or its extension is too long.\r\n"},
    {ERROR_FILE_TOO_LARGE, "The file is too large for this operation.\r\n"},
    {ERROR_INVALID_FLAGS, "The flags passed to the call are not valid.\r\n"},
    {ERROR_FILE_INVALID, "The file was changed by another process while it was open.\r\n"},
    {ERROR_CANCELLED, "The user cancelled the operation.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, "The window handle does not name a window.\r\n"},
    {ERROR_CANNOT_FIND_WND_CLASS, "The window class cannot be found.\r\n"},
    {ERROR_CONTROL_ID_NOT_FOUND, "The dialog has no control with that identifier.\r\n"},
    {ERROR_INVALID_PRINTER_NAME, "The printer name is not valid.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The resource type cannot be found in the module.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The resource name cannot be found in the module.\r\n"},
    {ERROR_PRINTER_NOT_FOUND, "The printer cannot be found.\r\n"},
};

// A code the table lacks gives nullptr, which FormatMessageA reports as ERROR_MR_MID_NOT_FOUND.
const char* systemText(DWORD code) {
    for (const SystemText& entry : systemTexts)
        if (entry.code == code) return entry.text;
    return nullptr;
}

}  // namespace

// Only system texts are provided: a message from a string or a module, or a
// line width, is refused with ERROR_NOT_SUPPORTED. The texts hold no inserts,
// so FORMAT_MESSAGE_IGNORE_INSERTS and the argument list change nothing.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                            va_list*) {
    // When CallFails reports an injected failure for this call, it returns 0 before any flag is
    // checked.
    if (win32_detail::CallFails("FormatMessageA")) return 0;
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) ||
        (dwFlags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_MAX_WIDTH_MASK))) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    // lpBuffer is either the output buffer or, with FORMAT_MESSAGE_ALLOCATE_BUFFER, the place for
    // the allocated pointer, so null is refused in both cases.
    if (!lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = systemText(dwMessageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // The returned count excludes the terminator but includes the trailing "\r\n".
    const DWORD length = static_cast<DWORD>(std::strlen(text));
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer points at an LPSTR that receives a
        // LocalAlloc block, which the caller frees with LocalFree.
        auto* target = reinterpret_cast<LPSTR*>(lpBuffer);
        *target = nullptr;
        // nSize is then the least number of characters to allocate.
        const SIZE_T bytes = length + 1 > nSize ? length + 1 : nSize;
        // For example, a 27-character text with nSize 0 allocates 28 bytes; with nSize 64 it
        // allocates 64.
        auto* block = static_cast<LPSTR>(LocalAlloc(LMEM_FIXED, bytes));
        // On allocation failure *target stays null and 0 is returned, without this code setting a
        // last error.
        if (!block) return 0;
        std::memcpy(block, text, length + 1);
        *target = block;
        return length;
    }
    // nSize must leave room for the terminator: a 27-character text needs at least 28.
    if (length + 1 > nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator is copied too.
    std::memcpy(lpBuffer, text, length + 1);
    return length;
}
