/*
 * Puts up what the user sees before the first question: the screen is brought to a known text
 * state, then the banner, an empty line and the guidance are printed in that order from fixed
 * tables with one element per screen line.
 */
#include "survey/run_driver.h"

#include <string_view>

namespace {

// The last line tells the user what probe_place() does to a byte, so the two must change together.
constexpr std::string_view k_banner[] = {
    k_program_title,
    "A survey of the read/write memory in the real-mode address space.",
    "Every byte tested is written with 55 and AA, then given back its value.",
};

// Each "\xEF" is the code-page-437 character that stands for some digits.
constexpr std::string_view k_guidance[] = {
    "Cellmap will test any length of conventional memory and produce a listing of",
    "usable RAM.  The output is a list of ranges in memory that are able to store",
    "volatile data (must be RAM).  Any ranges not included in the output can be",
    "assumed to be ROM, PROM, or memory that does not exist.  Remapped or multiple",
    "address memory (sometimes found on graphics adaptors) will be treated as if",
    "it was normal.",
    "",
    "It is recommended that you test only memory in the ROM area (above segment",
    "40960 (&HA000 HEX).  If you test memory that is currently occupied by this",
    "program or active TSR's, device drivers, etc., functionality of these",
    "programs during testing is not likely.  (CRASH!!)",
    "",
    "All output values are in HEX format.  You can enter segment ranges from 0-",
    "65535 (&H0 to &HFFFF in HEX).  Segment intervals are specified in bytes,",
    "where after the offset is reset and a new segment value is calculated.  The",
    "segment intervals can range from 1 to 65536 bytes (&H1 to &H10000 in HEX).",
    "You may specify values in decimal, HEX (&H\xEF), or octal (&\xEF).",
    "",
    "",
};

}  // namespace

// The clear comes before the first print, as it would otherwise wipe the text.
void show_introduction(Console& console) {
  TextScreen& screen = console.screen();
  screen.select_text_mode();
  screen.set_columns(80);
  screen.set_colors(7, 0);
  screen.move_cursor(1, 1, 0);
  screen.clear();

  PrintState& print = console.print();
  for (std::string_view line : k_banner) print.print_item(line, Separator::line_end);
  print.print_item("", Separator::line_end);
  // The two empty strings at the table's end come out as two empty lines, which set the guidance
  // apart from the dialogue's first prompt.
  for (std::string_view line : k_guidance) print.print_item(line, Separator::line_end);
}
