/*
 * Writes each region as map_memory hands it over, then turns memory and output failures into
 * messages and a single exit status.
 */
#include "app/memory_map_output.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "console/run_failure.h"
#include "platform/io/fd_writer.h"
#include "platform/session/ending_signals_held.h"
#include "survey/memory_map.h"

int write_memory_map(Machine& machine) {
  FdWriter out(STDOUT_FILENO);
  map_memory<EndingSignalsHeld>(machine, machine.last_address(),
                                [&out](const MemoryRegion& region) { out.write(MapLine(region).view()); });
  // Must come before error() is read, so that a failure to write the last bytes still counts.
  out.flush();
  int status = 0;
  if (machine.failed()) {
    std::fprintf(stderr, "cellmap: %s\n", machine.failure_text().c_str());
    status = static_cast<int>(Failure::device_io_error);
  }
  if (const int error = out.error(); error != 0) {
    std::fprintf(stderr, "cellmap: standard output: %s\n", std::strerror(error));
    // A memory failure keeps its own status when the output failed too.
    if (status == 0) status = 1;
  }
  return status;
}
