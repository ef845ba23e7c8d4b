// The platform's umbrella header: everything the system code calls by its Win32 name.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "winuser.h"
