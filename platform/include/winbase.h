// Kernel services: files, memory, last error, system texts, process.
#pragma once

#include "windef.h"
