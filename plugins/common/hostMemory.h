// Room in the host's process for a block read into a cell matrix, asked
// before the block is read: a block that cannot be held is refused at once
// instead of taking the user's session down while it is built.
#pragma once

// Raises COleException (E_OUTOFMEMORY), as memory running out does, when
// rows x columns elements (both at least 1) would need more than the process
// may still take: the system's available memory, or what is left of the
// process's address space.
void refuseBlockBeyondHostMemory(int rows, int columns);
