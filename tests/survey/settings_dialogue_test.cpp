/*
 * Runs the settings dialogue on scripted answers and checks the settings it returns, the text it
 * prints and the failures that end it. A Dialogue puts the answers behind a redirected console,
 * run() consumes them prompt by prompt, and output() gives prompts, echoed answers and messages. A
 * prompt asked again takes another answer, so a string needs one line end for every prompt shown;
 * too few end the run with input_past_end.
 */
#include "survey/settings_dialogue.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/run_failure.h"
#include "support/fake_console.h"

/// Settings as a failed comparison shows them.
void PrintTo(const SurveySettings& s, std::ostream* out) {
  *out << '{' << s.start_segment << ", " << s.end_segment << ", " << s.last_offset << ", "
       << s.show_ram_data << ", " << s.show_rom_data << ", " << s.printout << '}';
}

namespace {

/// The dialogue with both handles redirected: answers in, the stream out.
struct Dialogue {
  explicit Dialogue(std::string_view answers)
      : fake(ScriptedKeys::from_redirected(answers), {.stdin_is_console = false, .stdout_is_console = false}) {}
  SurveySettings run() { return enter_settings(fake.print(), fake.console.line_entry()); }
  std::string output() { return fake.output(); }

  FakeConsole fake;
};

struct SettingsCase {
  const char* answers;
  SurveySettings settings;
};

class DialogueAnswers : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(DialogueAnswers, GiveTheSettings) {
  Dialogue dialogue(GetParam().answers);
  EXPECT_EQ(GetParam().settings, dialogue.run());
}

// Answers come in the order start, end, interval, RAM data, ROM data, printout, and the interval
// is returned as its last offset. Text without a leading number counts as 0, which is a valid
// start but too small an interval, so abc is asked again. A rejected end goes back to the start
// prompt, as -1, 100, 200 shows. Neither x nor yeah counts as yes, and neither is asked again.
INSTANTIATE_TEST_SUITE_P(
    Entries, DialogueAnswers,
    ::testing::Values(
        SettingsCase{"\r\r\r\r\r\r", {40960, 65535, 255, 0, 0, 0}},
        SettingsCase{"   \n  \n \n\n\n\n", {40960, 65535, 255, 0, 0, 0}},
        SettingsCase{"&HA000\r&HFFFF \r\r\r\r\r", {40960, 65535, 255, 0, 0, 0}},
        SettingsCase{"&O120000\r\r\r\r\r\r", {40960, 65535, 255, 0, 0, 0}},
        SettingsCase{"4 0 9 6 0\r\r\r\r\r\r", {40960, 65535, 255, 0, 0, 0}},
        SettingsCase{"A000\r\r\r\r\r\r", {0, 65535, 255, 0, 0, 0}},
        SettingsCase{"\r\r&H10000\r\r\r\r", {40960, 65535, 65535, 0, 0, 0}},
        SettingsCase{"\r\r15\r16\r\r\r\r", {40960, 65535, 15, 0, 0, 0}},
        SettingsCase{"\r\rabc\r&H10\r\r\r\r", {40960, 65535, 15, 0, 0, 0}},
        SettingsCase{"\r\r16.9x\r\r\r\r", {40960, 65535, 15, 0, 0, 0}},
        SettingsCase{"\r\r65537\r\r\r\r\r", {40960, 65535, 255, 0, 0, 0}},
        SettingsCase{"50000\r40000\r\r\r\r\r", {50000, 40000, 255, 0, 0, 0}},
        SettingsCase{"\r-1\r100\r200\r\r\r\r\r", {100, 200, 255, 0, 0, 0}},
        SettingsCase{"&H10000\r\r\r\r\r\r\r", {40960, 65535, 255, 0, 0, 0}},
        SettingsCase{"\r\r\ry\r Yes \rYES\r", {40960, 65535, 255, 1, 1, 1}},
        SettingsCase{"\r\r\rn\rno\rN\r", {40960, 65535, 255, 0, 0, 0}},
        SettingsCase{"\r\r\rx\ryeah\r\r", {40960, 65535, 255, 0, 0, 0}}));

TEST(SettingsDialogue, PromptsMessagesAndEmptyLinesComeInTheirOrder) {
  // -5 and 70000 repeat the start prompt; -1 at the end prompt also leads back there, and the
  // start of 100 gives way to the default. The lower limit in the end prompt follows the start
  // just accepted: 100, then 40960.
  Dialogue dialogue("-5\r70000\r100\r-1\r\r\r15\r\ry\r\rn\r");
  SurveySettings settings = dialogue.run();
  EXPECT_EQ(1, settings.show_ram_data);
  EXPECT_EQ(
      "Beginning segment (0-65535, def=40960): -5\r\n"
      "Value too small.\r\n"
      "Beginning segment (0-65535, def=40960): 70000\r\n"
      "Value too big.  Extended & Expanded memory not supported.\r\n"
      "Beginning segment (0-65535, def=40960): 100\r\n"
      "Ending segment (100-65535, def=65535): -1\r\n"
      "Value too small.\r\n"
      "Beginning segment (0-65535, def=40960): \r\n"
      "Ending segment (40960-65535, def=65535): \r\n"
      "\r\n"
      "Segment Interval (16-65536, def=256): 15\r\n"
      "Value too small.\r\n"
      "Segment Interval (16-65536, def=256): \r\n"
      "\r\n\r\n"
      "Display data in RAM areas (Y/N): y\r\n"
      "Display data in ROM areas (Y/N): \r\n"
      "\r\n"
      "Generate Printout (Y/N): n\r\n",
      dialogue.output());
}

TEST(SettingsDialogue, IntervalAboveTheLargestIsTooBigAlone) {
  Dialogue dialogue("\r\r&H10001\r\r\r\r\r");
  dialogue.run();
  EXPECT_NE(std::string::npos, dialogue.output().find("): &H10001\r\nValue too big.\r\nSegment"));
}

struct FailureCase {
  const char* answers;
  Failure failure;
};

class DialogueFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DialogueFailures, EndTheRunWithoutARetry) {
  Dialogue dialogue(GetParam().answers);
  try {
    dialogue.run();
    ADD_FAILURE() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(GetParam().failure, failure.number());
  }
}

// 16.9 is a type mismatch, while 16.9x above passes as 16. -2147483648 overflows although a signed
// 32-bit integer could hold it. An entry without its line end, such as 4096, is input past the
// end, not an answer.
INSTANTIATE_TEST_SUITE_P(Entries, DialogueFailures,
                         ::testing::Values(FailureCase{"\r\r16.9\r", Failure::type_mismatch},
                                           FailureCase{"1E3\r", Failure::type_mismatch},
                                           FailureCase{"99999999999x\r", Failure::overflow},
                                           FailureCase{"\r\r-2147483648\r", Failure::overflow},
                                           FailureCase{"\r\r\r\r", Failure::input_past_end},
                                           FailureCase{"4096", Failure::input_past_end}));

TEST(SettingsDialogue, EachPromptsFailureNamesItsOwnStatement) {
  // Gives the offset of the failure's site, or 0 when the dialogue ends normally. That 0 is
  // spelled std::uint16_t so that both returns deduce the same type.
  auto site_of = [](const char* answers) {
    Dialogue dialogue(answers);
    try {
      dialogue.run();
    } catch (const RunFailure& failure) {
      return failure.site().offset();
    }
    return std::uint16_t{0};
  };
  EXPECT_NE(site_of("1.5\r"), site_of("\r1.5\r"));
  // Three empty answers leave the RAM data prompt without input, so this compares the third
  // prompt's failure with the fourth's.
  EXPECT_NE(site_of("\r\r1.5\r"), site_of("\r\r\r"));
}

}  // namespace
