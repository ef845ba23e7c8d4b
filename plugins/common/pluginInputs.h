// Reading the call's inputs: only arrays the host passed, each as what it is.
#pragma once

#include <afxdisp.h>
#include <mex.h>

// The text of a char array (empty for any other class, as the library gives
// no text for it); the library's copy is released once it has been copied.
CString inputText(const mxArray* input);

// A numeric, logical or char array with at least one element: the kinds whose
// mxGetScalar (the first element as a double) every host answers.
bool hasScalarValue(const mxArray* input);

// A refusal of the plug-in's own: a box with no owner, an OK button and no icon.
void refuseInput(const char* text, const char* caption);
