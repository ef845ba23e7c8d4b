// OLE and automation: COM objects, VARIANT, BSTR, SAFEARRAY, IDispatch.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "guiddef.h"
#include "wtypes.h"
#include "unknwn.h"
#include "objbase.h"
#include "oaidl.h"
#include "oleauto.h"
