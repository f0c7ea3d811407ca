#pragma once
#include "platform/machine/machine.h"

/// --map: the machine's memory map on standard output, its whole address space probed byte by
/// byte, with the signals that end a process held while each block is tested, so that every
/// byte is put back. Returns the exit status: 0; the status of "Device I/O error" when memory
/// behind the machine failed, which standard error names, and no region from the failed block
/// on is written; 1 when standard output could not be written, as standard error says.
int write_memory_map(Machine& machine);
