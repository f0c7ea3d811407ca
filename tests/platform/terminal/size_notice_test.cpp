#include "platform/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SizeNotice, NamesTheSizeNeededAndTheSizeThereIsInLinesThatFit) {
  struct Case {
    TerminalSize size;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{60, 20}, {"Cellmap needs 80x24; this terminal is 60x20"}},
      {{79, 100}, {"Cellmap needs 80x24; this terminal is 79x100"}},
      {{20, 5}, {"Cellmap needs 80x24;", "this terminal is", "20x5"}},
      // A word longer than a line is cut; lines past the last row are left out.
      {{6, 3}, {"Cellma", "p", "needs"}},
      {{1, 1}, {"C"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.lines, size_notice_lines(c.size)) << c.size.columns << "x" << c.size.rows;
}

}  // namespace
