// How a member call fails: with a status, or with an exception of the
// application (DISP_E_EXCEPTION and an EXCEPINFO).
#pragma once

#include <ole2.h>

#include <stdexcept>
#include <string>

namespace excel_server {

// The application's general error code, raised with its own exceptions.
inline constexpr SCODE kExcelErrorCode = static_cast<SCODE>(0x800A03ECu);
// What calls on the objects of a quit application or a closed workbook answer.
inline constexpr HRESULT kDisconnected = static_cast<HRESULT>(0x80010108u);

// A failure status for Invoke; `argument` is the position in rgvarg that
// caused it, when one did.
struct CallFailure {
    HRESULT status;
    int argument = -1;
};

struct ExcelException : std::runtime_error {
    explicit ExcelException(const std::string& description, SCODE scode = kExcelErrorCode, WORD code = 0)
        : std::runtime_error(description), scode(scode), code(code) {}
    SCODE scode;
    WORD code;
};

}  // namespace excel_server
