// OLE and automation: COM objects, VARIANT, BSTR, SAFEARRAY, IDispatch.
#pragma once

#include "windef.h"
#include "winerror.h"
