#pragma once
#include "console/console.h"
#include "survey/block_report.h"
#include "survey/survey_settings.h"
#include "survey/sweep.h"

/// The screen set-up, the banner and the guidance text: everything before the dialogue.
void show_introduction(Console& console);

/// The run from start to end: introduction, dialogue, sweep, report. Returns when the report
/// is closed; a failure leaves as a RunFailure. The window's type is a parameter so that the
/// sweep's byte accesses are resolved at compile time.
template <class Window>
void run_survey(Console& console, Window& memory, const SurveySettings& settings) {
  show_introduction(console);
  console.screen().clear();
  BlockReport report(console.print(), settings);
  run_sweep(settings, memory, console.screen(), console.print(), report);
  report.close_report();
}
