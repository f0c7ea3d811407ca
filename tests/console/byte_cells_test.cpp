/*
 * Checks the table of ready-made dump cells against the slower path it replaces, a print statement
 * through the same template, and checks which layouts the table refuses.
 */
#include "console/byte_cells.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "console/hex_text.h"
#include "console/print_state.h"
#include "support/recording_channel.h"

namespace {

class ByteCellsOf : public ::testing::TestWithParam<const char*> {};

// Every byte value's cell is what a statement of that one item through the template writes.
TEST_P(ByteCellsOf, EveryValueIsWhatTheTemplateWrites) {
  const TemplateLayout layout{GetParam()};
  const ByteCells cells(layout);
  for (int value = 0; value < 256; ++value) {
    // New channels for each value keep the recorded text down to one cell.
    RecordingChannel screen, printer;
    PrintState print(screen, printer);
    print.statement().use_template(layout).print_item(hex_text(value), Separator::semicolon);
    EXPECT_EQ(screen.text, cells[static_cast<std::uint8_t>(value)]) << "value " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ByteCellsOf,
                         ::testing::Values(" \\\\\xFA", "\\  \\", "\\\\", "<\\\\>", "\\ \\x"));

TEST(ByteCells, RefuseALayoutOfOtherThanOneFieldOrACellTooLong) {
  // These have no field, two fields, and one field ten characters wide. The layout is built
  // outside the expectation, so the exception must come from ByteCells.
  for (const char* text : {"no field", "\\\\:\\\\", "\\        \\"}) {
    const TemplateLayout layout{text};
    EXPECT_THROW(ByteCells{layout}, std::invalid_argument) << text;
  }
}

}  // namespace
