// Reading the call's inputs: only arrays the host passed, each as what it is.
#pragma once

#include <afxdisp.h>
#include <mex.h>

// The text of a char array (empty for any other class); the library's copy is
// released once it has been copied.
CString inputText(const mxArray* input);

// A numeric or logical array of exactly one element: the only kind whose
// mxGetScalar every host answers.
bool isNumericScalar(const mxArray* input);

// A refusal of the plug-in's own: a box with no owner, an OK button and no icon.
void refuseInput(const char* text, const char* caption);
