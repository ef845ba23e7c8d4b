/* MATLAB's array library, as far as the plug-ins and their tests use it.
   This is the in-process test host's own version; the Octave MEX builds use
   Octave's header and library instead. */
#ifndef MX_MATRIX_H
#define MX_MATRIX_H

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#include <uchar.h>
#endif

typedef struct mx_array mxArray;

typedef size_t mwSize;
typedef size_t mwIndex;
typedef bool mxLogical;
typedef char16_t mxChar;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

#ifdef __cplusplus
extern "C" {
#endif

/* Creation. Complex data is not supported: asking for it fails with NULL. */
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateDoubleScalar(double value);
mxArray* mxCreateScalarDouble(double value); /* the library's older name */
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity complexity);
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid,
                              mxComplexity complexity);
mxArray* mxCreateLogicalScalar(mxLogical value);
mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n);
mxArray* mxCreateString(const char* text);
mxArray* mxCreateCharMatrixFromStrings(mwSize m, const char** rows);
mxArray* mxCreateCellArray(mwSize ndim, const mwSize* dims);
mxArray* mxCreateCellMatrix(mwSize m, mwSize n);
mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** fieldnames);
mxArray* mxDuplicateArray(const mxArray* array);
void mxDestroyArray(mxArray* array);

/* Shape and class. */
size_t mxGetM(const mxArray* array);
size_t mxGetN(const mxArray* array);
size_t mxGetNumberOfElements(const mxArray* array);
mwSize mxGetNumberOfDimensions(const mxArray* array);
const mwSize* mxGetDimensions(const mxArray* array);
mxClassID mxGetClassID(const mxArray* array);
bool mxIsEmpty(const mxArray* array);
bool mxIsNumeric(const mxArray* array);
bool mxIsChar(const mxArray* array);
bool mxIsCell(const mxArray* array);
bool mxIsStruct(const mxArray* array);
bool mxIsLogical(const mxArray* array);
bool mxIsDouble(const mxArray* array);

/* Data. */
double* mxGetPr(const mxArray* array);
void* mxGetData(const mxArray* array);
mxChar* mxGetChars(const mxArray* array);
double mxGetScalar(const mxArray* array);
mxArray* mxGetCell(const mxArray* array, mwIndex index);
void mxSetCell(mxArray* array, mwIndex index, mxArray* value);

/* Text: UTF-8 in and out, column-major for multi-row char arrays. */
char* mxArrayToString(const mxArray* array);

/* Memory that the library hands out; freed with mxFree. */
void* mxMalloc(size_t n);
void* mxCalloc(size_t n, size_t size);
void mxFree(void* ptr);

/* NaN and infinity. */
bool mxIsNaN(double value);
bool mxIsInf(double value);
double mxGetNaN(void);
double mxGetInf(void);

#ifdef __cplusplus
}
#endif

#endif
