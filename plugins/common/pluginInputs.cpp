#include "pluginInputs.h"

CString inputText(const mxArray* input) {
    char* text = mxArrayToString(input);
    if (text == nullptr) return CString();
    CString copy(text);
    mxFree(text);
    return copy;
}

bool hasScalarValue(const mxArray* input) {
    return (mxIsNumeric(input) || mxIsLogical(input) || mxIsChar(input)) && !mxIsEmpty(input);
}

void refuseInput(const char* text, const char* caption) { MessageBoxA(NULL, text, caption, MB_SETFOREGROUND); }
