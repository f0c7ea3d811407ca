#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "console/byte_cells.h"
#include "console/print_state.h"
#include "survey/probe.h"
#include "survey/survey_settings.h"

/// Turns the sweep's per-byte results into the report: a text where a RAM block starts, one
/// where it ends (the first byte after it), and on request a dump of the bytes, on the screen
/// and, with the printout on, the same text on the printer. It keeps no state: a boundary is
/// known only from the previous byte's result and this one's.
class BlockReport {
 public:
  BlockReport(PrintState& print, const SurveySettings& settings);

  /// Bytes tested one after the other in the pass at `segment`, from `first_offset` on, each
  /// after it has been restored. `was_ram` is the result of the byte tested before the first
  /// (-1 for RAM, 0 for not RAM, and 0 before the sweep's first byte); returns the last byte's
  /// result, for the next run. A boundary is reported wherever a byte's result differs from the
  /// one before, and each byte is dumped as the settings ask.
  std::int32_t report_bytes(std::int32_t segment, std::int32_t first_offset,
                            std::span<const ProbedByte> bytes, std::int32_t was_ram);
  /// The line end that closes the report, on each device.
  void close_report();

 private:
  void report_boundary(std::int32_t segment, std::int32_t offset, std::int32_t is_ram);
  void block_end(std::int32_t segment, std::int32_t offset, Destination to);
  void block_start(std::int32_t segment, std::int32_t offset, Destination to);
  void line_end(Destination to, CallSite site = SourceLocation::current());

  PrintState& print_;
  const SurveySettings& settings_;
  /// The dump's template laid out for every byte value.
  const ByteCells dump_cells_;
  /// The screen, then the printer when the printout is on: every text goes to each in turn.
  std::span<const Destination> destinations_;
};
