#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "console/print_state.h"
#include "survey/survey_settings.h"

/// Turns the sweep's per-byte results into the report: a text where a RAM block starts, one
/// where it ends (the first byte after it), and on request a dump of the bytes, on the screen
/// and, with the printout on, the same text on the printer. It keeps no state: a boundary is
/// known only from the previous byte's result and this one's.
class BlockReport {
 public:
  BlockReport(PrintState& print, const SurveySettings& settings);

  /// One tested byte, after it has been restored. `was_ram` and `is_ram` are -1 for RAM and 0
  /// for not RAM.
  void report_byte(std::int32_t segment, std::int32_t offset, std::int32_t old_value,
                   std::int32_t was_ram, std::int32_t is_ram) {
    if (was_ram != is_ram) report_boundary(segment, offset, is_ram);
    if (is_ram == -1 ? settings_.show_ram_data == 1 : settings_.show_rom_data == 1)
      report_dump(old_value);
  }
  /// The line end that closes the report, on each device.
  void close_report();

 private:
  void report_boundary(std::int32_t segment, std::int32_t offset, std::int32_t is_ram);
  void report_dump(std::int32_t old_value) {
    // Inline: this runs for every dumped byte.
    const std::string_view cell = dump_cells_[static_cast<std::uint8_t>(old_value)];
    for (Destination to : destinations_) print_.statement(to).print_cell(cell);
  }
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
