// GDI: device contexts, device capabilities, print jobs.
#pragma once

#include "windef.h"
