#pragma once
#include <cstdint>

/// The dialogue's answers: what the sweep tests and what the report shows. Flags are 1 for yes;
/// every field is 0 until the dialogue sets it.
struct SurveySettings {
  std::int32_t start_segment = 0;  ///< first segment to test
  std::int32_t end_segment = 0;    ///< last segment that may start a pass
  std::int32_t last_offset = 0;    ///< the interval in bytes minus one
  std::int32_t show_ram_data = 0;  ///< dump the bytes of RAM areas
  std::int32_t show_rom_data = 0;  ///< dump the bytes of areas that are not RAM
  std::int32_t printout = 0;       ///< mirror the report to the printer

  friend bool operator==(const SurveySettings&, const SurveySettings&) = default;
};

/// What the dialogue's empty answers give: the defaults its prompts name. The three questions
/// have none: an empty answer leaves them at 0.
inline constexpr SurveySettings k_default_settings{
    .start_segment = 40960, .end_segment = 65535, .last_offset = 255};
