/* The MEX entry point, for plug-ins run by the in-process test host. */
#ifndef MX_MEX_H
#define MX_MEX_H

#include "matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#ifdef __cplusplus
}
#endif

#endif
