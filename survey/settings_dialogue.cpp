#include "survey/settings_dialogue.h"

#include <string>

#include "console/answer_text.h"
#include "console/decimal_text.h"
#include "console/number_text.h"

namespace {

constexpr std::string_view k_start_prompt = "Beginning segment (0-65535, def=40960): ";
constexpr std::string_view k_end_prompt_head = "Ending segment (";
constexpr std::string_view k_end_prompt_tail = "-65535, def=65535): ";
constexpr std::string_view k_interval_prompt = "Segment Interval (16-65536, def=256): ";

/// Whether a prompt names `value` as its default, as "def=VALUE)".
constexpr bool names_default(std::string_view prompt, std::int32_t value) {
  char digits[12] = {};
  int first = 11;
  do digits[--first] = static_cast<char>('0' + value % 10);
  while ((value /= 10) > 0);
  std::string_view named = prompt.substr(prompt.find("def=") + 4);
  return named.substr(0, named.find(')')) == std::string_view(digits + first, 11 - first);
}
// The prompts' texts stand whole, as the user reads them; the defaults they name are these.
static_assert(names_default(k_start_prompt, k_default_settings.start_segment));
static_assert(names_default(k_end_prompt_tail, k_default_settings.end_segment));
static_assert(names_default(k_interval_prompt, k_default_settings.last_offset + 1));
constexpr std::string_view k_ram_dump_prompt = "Display data in RAM areas (Y/N): ";
constexpr std::string_view k_rom_dump_prompt = "Display data in ROM areas (Y/N): ";
constexpr std::string_view k_printout_prompt = "Generate Printout (Y/N): ";
constexpr std::string_view k_too_small = "Value too small.";
constexpr std::string_view k_segment_too_big =
    "Value too big.  Extended & Expanded memory not supported.";
constexpr std::string_view k_interval_too_big = "Value too big.";

constexpr std::int32_t k_largest_segment = 65535;
constexpr std::int32_t k_smallest_last_offset = 15;
constexpr std::int32_t k_largest_last_offset = 65535;

class Dialogue {
 public:
  Dialogue(PrintState& print, LineEntry& line_entry) : print_(print), line_entry_(line_entry) {}

  /// Prompts and reads a whole number. An empty or blank entry takes the default. Otherwise
  /// the entry without its trailing blanks and with "&" behind it is converted, so that a
  /// radix form reads as 32 bits; the interval's entry gives the last offset, one less.
  std::int32_t read_number(std::string_view prompt, std::int32_t default_value,
                           bool minus_one = false, CallSite site = SourceLocation::current()) {
    print_.print_item(prompt, Separator::semicolon, site);
    std::string entry = line_entry_.read_line(site);
    if (trim_leading(trim_trailing(entry)).empty()) return default_value;
    std::string text(trim_trailing(entry));
    text += '&';
    double value = round_down(to_number(text, site));
    if (minus_one) value -= 1;
    return to_int32(value, site);
  }

  /// Prompts and reads a yes/no answer into `flag`: "Y" or "YES" sets it to 1, "N" or "NO" to
  /// 0, and anything else leaves it as it is.
  void read_yes_no(std::string_view prompt, std::int32_t& flag,
                   CallSite site = SourceLocation::current()) {
    print_.print_item(prompt, Separator::semicolon, site);
    std::string answer = to_upper(trim_leading(trim_trailing(line_entry_.read_line(site))));
    if (answer == "Y" || answer == "YES") flag = 1;
    if (answer == "N" || answer == "NO") flag = 0;
  }

  void message(std::string_view text) { print_.print_item(text, Separator::line_end); }
  void empty_line() { print_.print_item("", Separator::line_end); }

 private:
  PrintState& print_;
  LineEntry& line_entry_;
};

/// A segment's range check, the lower bound first; prints the message of a failed check.
bool segment_in_range(Dialogue& dialogue, std::int32_t segment) {
  if (segment < 0) {
    dialogue.message(k_too_small);
    return false;
  }
  if (segment > k_largest_segment) {
    dialogue.message(k_segment_too_big);
    return false;
  }
  return true;
}

}  // namespace

SurveySettings enter_settings(PrintState& print, LineEntry& line_entry) {
  Dialogue dialogue(print, line_entry);
  // Every answer starts at 0: a yes/no question answered with anything else means no.
  SurveySettings settings;

  // A bad start or end value asks for both again.
  for (;;) {
    settings.start_segment = dialogue.read_number(k_start_prompt, k_default_settings.start_segment);
    if (!segment_in_range(dialogue, settings.start_segment)) continue;
    std::string end_prompt(k_end_prompt_head);
    end_prompt += trim_leading(trim_trailing(decimal_text(settings.start_segment)));
    end_prompt += k_end_prompt_tail;
    settings.end_segment = dialogue.read_number(end_prompt, k_default_settings.end_segment);
    if (segment_in_range(dialogue, settings.end_segment)) break;
  }
  dialogue.empty_line();

  for (;;) {
    settings.last_offset = dialogue.read_number(k_interval_prompt, k_default_settings.last_offset, true);
    if (settings.last_offset < k_smallest_last_offset)
      dialogue.message(k_too_small);
    else if (settings.last_offset > k_largest_last_offset)
      dialogue.message(k_interval_too_big);
    else
      break;
  }
  dialogue.empty_line();
  dialogue.empty_line();

  dialogue.read_yes_no(k_ram_dump_prompt, settings.show_ram_data);
  dialogue.read_yes_no(k_rom_dump_prompt, settings.show_rom_data);
  dialogue.empty_line();
  dialogue.read_yes_no(k_printout_prompt, settings.printout);
  return settings;
}
