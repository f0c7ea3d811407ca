#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/print_state.h"
#include "console/run_failure.h"
#include "console/text_screen.h"
#include "platform/machine/memory_window.h"
#include "survey/block_report.h"
#include "survey/probe.h"
#include "survey/survey_settings.h"

/// Writes "Testing segment XXXX" on row 25 and puts the cursor back exactly where it was, so
/// the report goes on as if the line had not been written.
void show_status_line(std::int32_t segment, TextScreen& screen, PrintState& print);

/// Walks the settings' range: for each segment from the start while it is at most the end, in
/// steps of (last_offset + 1) / 16, the status line and then offsets 0 to last_offset, each byte
/// tested and handed to the report, a run of them at a time. The result carries across
/// segments, so a block can span passes. The step must be at least 1 (an interval of at least
/// 16). Memory that fails under the window raises "Device I/O error" once the bytes tested
/// before the one that met it are reported.
template <MemoryWindow Window, class Report = BlockReport>
void run_sweep(const SurveySettings& settings, Window& memory, TextScreen& screen,
               PrintState& print, Report& report) {
  // Bytes are handed over in runs, so that the report writes their dumps in runs too.
  constexpr std::int32_t k_run = 256;
  std::array<ProbedByte, k_run> probed;
  std::int32_t is_ram = 0;
  const std::int32_t segment_step = (settings.last_offset + 1) / 16;
  for (std::int32_t segment = settings.start_segment; segment <= settings.end_segment;
       segment += segment_step) {
    show_status_line(segment, screen, print);
    for (std::int32_t offset = 0; offset <= settings.last_offset; offset += k_run) {
      const auto run = std::span(probed).first(static_cast<std::size_t>(
          std::min(k_run, settings.last_offset + 1 - offset)));
      const std::size_t tested = probe_bytes(memory, static_cast<std::uint16_t>(segment),
                                             static_cast<std::uint16_t>(offset), run);
      is_ram = report.report_bytes(segment, offset, run.first(tested), is_ram);
      if (tested < run.size()) [[unlikely]]
        throw RunFailure(Failure::device_io_error, CallSite{});
    }
  }
}
