#include "hostMemory.h"

#include <afxdisp.h>
#include <windows.h>

namespace {

// What one element of a block takes at the height of its reading: its VARIANT
// in the array Excel hands over, and the host's 1 x 1 double in the cell
// matrix. Octave, the heaviest host, takes about 320 bytes (measured on blocks
// of one and four million elements).
const DWORDLONG bytesPerBlockElement = 320;

}  // namespace

void refuseBlockBeyondHostMemory(int rows, int columns) {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    // Without a status there is nothing to go by: the block is read.
    if (!GlobalMemoryStatusEx(&status)) return;
    const DWORDLONG needed = static_cast<DWORDLONG>(rows) * static_cast<DWORDLONG>(columns) * bytesPerBlockElement;
    if (needed > status.ullAvailPhys || needed > status.ullAvailVirtual) AfxThrowOleException(E_OUTOFMEMORY);
}
