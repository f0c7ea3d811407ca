#pragma once
#include "console/console.h"
#include "console/run_end.h"
#include "console/run_failure.h"
#include "survey/block_report.h"
#include "survey/settings_dialogue.h"
#include "survey/survey_settings.h"
#include "survey/sweep.h"

/// The program's name and version: the banner's first line, and what --version prints.
inline constexpr const char* k_program_title = "Cellmap V1.0";

/// The screen set-up, the banner and the guidance text: everything before the dialogue.
void show_introduction(Console& console);

/// The run from start to end: introduction, dialogue, sweep, report, and the end of the run
/// whichever way it comes. A failure or the break key anywhere ends the run here and nowhere
/// else. The window's type is a parameter so that the sweep's byte accesses are resolved at
/// compile time.
template <MemoryWindow Window>
RunOutcome run_cellmap(Console& console, Window& memory) {
  try {
    show_introduction(console);
    const SurveySettings settings = enter_settings(console.print(), console.line_entry());
    console.screen().clear();
    BlockReport report(console.print(), settings);
    run_sweep(settings, memory, console.screen(), console.print(), report);
    report.close_report();
    return console.run_end().end_program();
  } catch (const RunFailure& failure) {
    return console.run_end().report_failure(failure);
  } catch (const BreakKey&) {
    return console.run_end().report_break();
  }
}
