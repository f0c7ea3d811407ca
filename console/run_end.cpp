#include "console/run_end.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "console/printer_channel.h"
#include "platform/encoding/hex_digits.h"

namespace {

// The module field is always eight characters: the name and a blank.
constexpr std::string_view k_module_field = "CELLMAP ";
constexpr std::string_view k_break_text = "*Break*";
constexpr std::string_view k_key_prompt = "Hit any key to return to system";
// A key pressed as the failure appears must not dismiss the prompt unread.
constexpr auto k_prompt_pause = std::chrono::milliseconds(200);
// The site's segment and offset: four upper-case digits each, with leading zeros.
constexpr unsigned k_site_digits = 4;

}  // namespace

RunOutcome RunEnd::report_failure(const RunFailure& failure) {
  std::string line(failure.what());
  line += " in module ";
  line += k_module_field;
  line += " at address ";
  line += HexDigits(failure.site().segment(), k_site_digits).view();
  line += ':';
  line += HexDigits(failure.site().offset(), k_site_digits).view();
  direct_line_end();
  write_direct(line);
  direct_line_end();
  return finish_run(static_cast<int>(failure.number()));
}

RunOutcome RunEnd::report_break() {
  parts_.keys.discard_type_ahead();
  write_direct(k_break_text);
  return finish_run(k_break_status);
}

RunOutcome RunEnd::finish_run(int exit_status) {
  RunOutcome outcome{exit_status, {}};
  if (const std::string& reason = parts_.printer.failure_reason(); !reason.empty()) outcome.problems.push_back(reason);
  if (auto problem = parts_.printer.close()) {
    outcome.problems.push_back(std::move(problem->text));
    // The device took the bytes and then failed them (a spooler that failed or did not finish):
    // the printout is lost, which a run that has not failed otherwise must not report as success.
    if (outcome.exit_status == 0) outcome.exit_status = static_cast<int>(problem->failure);
  }
  if (exit_status != 0 && parts_.stdin_is_console && parts_.screen_channel.stdout_is_console()) prompt_for_key();
  parts_.screen.finish();
  parts_.screen.present();
  if (!parts_.screen_channel.stdout_is_console()) {
    FdWriter& stream = parts_.screen_channel.stream();
    stream.flush();
    if (int error = stream.error(); error != 0) {
      outcome.problems.push_back(std::string("standard output: ") + std::strerror(error));
      if (outcome.exit_status == 0) outcome.exit_status = 1;
    }
  }
  return outcome;
}

void RunEnd::prompt_for_key() {
  direct_line_end();
  write_direct(k_key_prompt);
  parts_.screen.present();
  std::this_thread::sleep_for(k_prompt_pause);
  parts_.keys.discard_type_ahead();
  parts_.keys.next_key();
  direct_line_end();
}

// Straight to standard output, not through print statements: the screen channel is the
// stream when standard output is redirected and the screen itself otherwise. Nothing written
// here can fail, so the site is never reported.
void RunEnd::write_direct(std::string_view text) { parts_.screen_channel.put_text(text, CallSite{}); }

void RunEnd::direct_line_end() { parts_.screen_channel.end_line(CallSite{}); }
