// The print spooler: printers and their settings.
#pragma once

#include "windef.h"
