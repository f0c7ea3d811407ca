/*
 * Checks how PrintState lays items out on two recording channels, one for the screen and one for
 * the printer. An item is first fitted against 80 columns, then written, and its separator ends
 * the line, moves to the next zone or adds nothing. A Statement can choose the destination and
 * fill the fields of a template, and both settings must be gone when it ends. The last test
 * compares runs of ready-made cells with statements printed one at a time.
 */
#include "console/print_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "console/byte_cells.h"
#include "console/hex_text.h"
#include "console/printer_channel.h"
#include "console/run_failure.h"
#include "support/recording_channel.h"
#include "support/recording_printer.h"

namespace {

struct PrintStateTest : ::testing::Test {
  RecordingChannel screen;
  RecordingChannel printer;
  PrintState print{screen, printer};
};

// Negative numbers are written as their 32-bit two's complement pattern, so -1 gives eight F
// digits.
TEST(HexText, WritesUpperCaseDigitsWithoutLeadingZeros) {
  EXPECT_EQ("0", hex_text(0).view());
  EXPECT_EQ("FF", hex_text(255).view());
  EXPECT_EQ("A000", hex_text(40960).view());
  EXPECT_EQ("FFFF", hex_text(65535).view());
  EXPECT_EQ("FFFFFFFF", hex_text(-1).view());
  EXPECT_EQ("80000000", hex_text(INT32_MIN).view());
}

struct FitCase {
  int column;
  std::size_t length;
  bool line_end_first;
};

class FitRule : public PrintStateTest, public ::testing::WithParamInterface<FitCase> {};

// With 80 columns, 64 + 16 just fits and 70 + 16 does not. At column 0 a line end would gain
// nothing, so even 100 bytes start there, and an empty item needs no room even at column 300.
TEST_P(FitRule, StartsANewLineOnlyWhenTheItemDoesNotFit) {
  screen.set_column(GetParam().column);
  print.print_item(std::string(GetParam().length, 'x'), Separator::semicolon);
  // The text before the first x is what came ahead of the item; with an empty item there is no x,
  // and the whole output is taken.
  EXPECT_EQ(GetParam().line_end_first ? "\n" : "", screen.text.substr(0, screen.text.find('x')));
}

INSTANTIATE_TEST_SUITE_P(Columns, FitRule,
                         ::testing::Values(FitCase{70, 16, true}, FitCase{64, 16, false},
                                           FitCase{0, 100, false}, FitCase{80, 1, true},
                                           FitCase{79, 1, false}, FitCase{300, 0, false}));

TEST_F(PrintStateTest, EmptyItemWithLineEndWritesOnlyTheLineEnd) {
  print.print_item("", Separator::line_end);
  screen.set_column(200);  // a stream's column past the width
  print.print_item("", Separator::line_end);
  EXPECT_EQ("\n\n", screen.text);
}

struct ZoneCase {
  int column;
  std::string written;
};

class ZoneAdvance : public PrintStateTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneAdvance, MovesToTheNextFullZoneOrEndsTheLine) {
  screen.set_column(GetParam().column);
  print.print_item("", Separator::comma);
  EXPECT_EQ(GetParam().written, screen.text);
}

// Zones are 14 columns wide: from 19 the next one starts at 28, nine blanks on. From 56 it would
// start at 70 and run to 84, past column 80, so the line ends instead.
INSTANTIATE_TEST_SUITE_P(Columns, ZoneAdvance,
                         ::testing::Values(ZoneCase{0, std::string(14, ' ')},
                                           ZoneCase{13, " "}, ZoneCase{19, std::string(9, ' ')},
                                           ZoneCase{55, " "}, ZoneCase{56, "\n"},
                                           ZoneCase{70, "\n"}, ZoneCase{80, "\n"}));

TEST_F(PrintStateTest, ThreeBlockRunsShareALineAndTheThirdCommaEndsIt) {
  for (int run = 0; run < 4; ++run) {
    print.print_item(std::string(19, 'r'), Separator::semicolon);
    print.print_item("", Separator::comma);
  }
  std::string run(19, 'r'), gap(9, ' ');
  EXPECT_EQ(run + gap + run + gap + run + "\n" + run + gap, screen.text);
}

struct TemplateCase {
  const char* layout;
  std::vector<std::string> items;
  std::string written;
};

class Template : public PrintStateTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(Template, LaysItemsOutThroughTextFields) {
  const TemplateLayout layout{GetParam().layout};
  Statement statement = print.statement();
  statement.use_template(layout);
  for (const auto& item : GetParam().items) statement.print_item(item, Separator::semicolon);
  EXPECT_EQ(GetParam().written, screen.text);
}

// A field runs from one backslash over blanks to the next and counts both, so two blanks between
// them make it four wide. "12345" is cut to four bytes, and "0" is filled up with blanks. When
// items outnumber fields the template starts again, as C3 and 0 show. In the last layout the third
// backslash finds no partner and is plain text.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Template,
    ::testing::Values(
        TemplateCase{"\\  \\", {"12345"}, "1234"}, TemplateCase{"\\  \\", {""}, "    "},
        TemplateCase{"\\  \\:\\  \\", {"0", "0"}, "0   :0   "},
        TemplateCase{"\\  \\:\\  \\-", {"A000", "0"}, "A000:0   -"},
        // The text behind the last field is written as soon as the field is filled ...
        TemplateCase{" \\\\\xFA", {"7"}, " 7 \xFA"},
        TemplateCase{" \\\\\xFA", {"C3", "0"}, " C3\xFA 0 \xFA"},
        // ... and nothing from a field left pending at the end of the statement.
        TemplateCase{"\\  \\:\\  \\-", {"B000"}, "B000:"},
        TemplateCase{"Testing segment \\  \\", {"10"}, "Testing segment 10  "},
        // A backslash that opens no field is ordinary text.
        TemplateCase{"a\\b\\ \\c", {"xyz"}, "a\\bxyzc"},
        TemplateCase{"\\\\\\", {"12", "34"}, "12\\34\\"}));

TEST(TemplateLayoutTest, RefusesALayoutBeyondItsLimits) {
  std::string fields;
  for (std::size_t field = 0; field <= TemplateLayout::k_max_fields; ++field) fields += "\\\\";
  EXPECT_THROW(TemplateLayout{fields}, std::length_error);
  // Two bytes of field after k_max_piece - 1 bytes of text make one more than the limit; dropping
  // one x below meets it exactly.
  const std::string long_piece = std::string(TemplateLayout::k_max_piece - 1, 'x') + "\\\\";
  EXPECT_THROW(TemplateLayout{long_piece}, std::length_error);
  EXPECT_NO_THROW(TemplateLayout{long_piece.substr(1)});
}

TEST_F(PrintStateTest, TemplateWithoutAFieldFailsAtItsFirstItemWritingNothing) {
  for (const char* text : {"", "no field", "\\ x\\"}) {
    // The layout is built outside the try, so text without a field must be accepted here and fail
    // when it is used.
    const TemplateLayout layout{text};
    try {
      print.statement().use_template(layout).print_item("1", Separator::semicolon);
      ADD_FAILURE() << "no failure for \"" << text << '"';
    } catch (const RunFailure& failure) {
      EXPECT_EQ(Failure::illegal_function_call, failure.number());
    }
  }
  EXPECT_EQ("", screen.text);
}

TEST_F(PrintStateTest, RoutingAndTemplateLastForOneStatement) {
  constexpr TemplateLayout layout{"\\  \\"};
  // The temporary statement ends with this line, and its destination and template end with it.
  print.statement(Destination::printer).use_template(layout).print_item("1", Separator::semicolon);
  print.print_item("plain", Separator::semicolon);
  EXPECT_EQ("1   ", printer.text);
  EXPECT_EQ("plain", screen.text);

  // A line end ends the statement: what follows goes to the screen, plain.
  print.statement(Destination::printer)
      .use_template(layout)
      .print_item("x", Separator::line_end)
      .print_item("y", Separator::semicolon);
  EXPECT_EQ("1   x   \n", printer.text);
  EXPECT_EQ("plainy", screen.text);
}

TEST_F(PrintStateTest, AStatementThatAFailureCutsShortLeavesNothingBehind) {
  constexpr TemplateLayout layout{"\\  \\:\\  \\"};
  try {
    Statement statement = print.statement(Destination::printer);
    statement.use_template(layout).print_item("B000", Separator::semicolon);
    // The throw destroys the statement while its second field is still waiting; the next item must
    // not fill that field.
    throw RunFailure(Failure::device_timeout, CallSite{});
  } catch (const RunFailure&) {
  }
  print.print_item("0", Separator::semicolon);
  EXPECT_EQ("B000:", printer.text);
  EXPECT_EQ("0", screen.text);
}

TEST_F(PrintStateTest, SeparatorActsAfterATemplateItem) {
  constexpr TemplateLayout layout{"\\  \\:\\  \\"};
  print.statement()
      .use_template(layout)
      .print_item("B000", Separator::semicolon)
      .print_item("0", Separator::semicolon);
  print.print_item("", Separator::comma);
  // Template output counts toward the column: nine bytes are out, so the comma adds five blanks to
  // reach 14.
  EXPECT_EQ("B000:0   " + std::string(5, ' '), screen.text);
}

}  // namespace

namespace {

struct CellsCase {
  const char* what;
  std::size_t window;    ///< the printer device's room of its own, in bytes
  std::size_t fail_at;   ///< the device fails once it has taken this many bytes
};

class CellRuns : public ::testing::TestWithParam<CellsCase> {};

// A run of dump statements written at once leaves each device exactly where statements one at
// a time leave it, also when the printer fails inside the run: the screen then shows the cell
// whose printer copy failed, and none after it.
TEST_P(CellRuns, LeaveEachDeviceAsStatementsOneAtATimeDo) {
  SCOPED_TRACE(GetParam().what);
  constexpr TemplateLayout layout{" \\\\\xFA"};
  const ByteCells dump(layout);
  // The order matters: each cell goes to the screen first, so the screen already has it when the
  // printer fails.
  constexpr Destination k_both[] = {Destination::screen, Destination::printer};
  const auto print_run = [&](bool as_run, RecordingChannel& screen, RecordingPrinter& port) {
    // Listener, channel and print state are made anew for each call, so neither way of printing
    // inherits a column or a setting from the other.
    CountingWaitListener waits;
    PrinterChannel printer(port, waits);
    PrintState print(screen, printer);
    std::string cells;
    // A cell is four bytes: a blank, two digits and the closing byte. Values from 256 on wrap
    // around to 0, so the last 44 cells repeat the first 44.
    for (int value = 0; value < 300; ++value) cells += dump[static_cast<std::uint8_t>(value)];
    std::optional<Failure> failure;
    try {
      for (int round = 0; round < 4; ++round) {
        if (as_run) {
          print.print_cells(cells, dump.size(), k_both);
        } else {
          // The offset divided by the cell size gives the value back: offset 1040 is cell 260,
          // which wraps to 4.
          for (std::size_t at = 0; at < cells.size(); at += dump.size())
            for (Destination to : k_both)
              print.statement(to).use_template(layout).print_item(
                  hex_text(static_cast<std::uint8_t>(at / dump.size())), Separator::semicolon);
        }
      }
    } catch (const RunFailure& raised) {
      failure = raised.number();
    }
    printer.close();
    return failure;
  };
  RecordingChannel run_screen, one_screen;
  RecordingPrinter run_port, one_port;
  for (RecordingPrinter* port : {&run_port, &one_port}) {
    port->window_size = GetParam().window;
    port->fail_at = GetParam().fail_at;
  }
  EXPECT_EQ(print_run(false, one_screen, one_port), print_run(true, run_screen, run_port));
  EXPECT_EQ(one_screen.text, run_screen.text);
  EXPECT_EQ(one_port.paper, run_port.paper);
  // Into a device's room, runs cost far fewer sends than statements one at a time.
  if (GetParam().window > 0) {
    // The 8 leaves slack for small counts: if single statements took 40 sends, the run would have
    // to stay below 18.
    EXPECT_LT(run_port.sends, one_port.sends / 4 + 8);
  }
}

// The tests are named by index, since the descriptions hold blanks, which a test name may not.
INSTANTIATE_TEST_SUITE_P(
    Printers, CellRuns,
    ::testing::Values(CellsCase{"a device that sends every text", 0, 1u << 20},
                      CellsCase{"a device with room of its own", 1000, 1u << 20},
                      CellsCase{"a device that fails at once", 0, 0},
                      CellsCase{"a device with room that fails after it", 1000, 2500},
                      CellsCase{"a device that fails inside a cell", 0, 1202}),
    [](const ::testing::TestParamInfo<CellsCase>& param) { return "Case" + std::to_string(param.index); });

}  // namespace
