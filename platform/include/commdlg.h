// Common dialogs: the print dialog.
#pragma once

#include "windef.h"
