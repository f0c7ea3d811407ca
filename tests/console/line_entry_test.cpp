/*
 * Runs whole line entries against a fake console and checks the returned text, the echoed rows,
 * the cursor at each wait, the bells and what reaches a redirected output. A script supplies the
 * keys, Entry ties the console's screen to a recording display, and read() runs until Enter, a
 * break key or the end of the script. A script without Enter ends in RunFailure and leaves the
 * screen as it stood during the entry. Square brackets in a script hold keys typed ahead, whose
 * bytes gather in groups.
 */
#include "console/line_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/run_failure.h"
#include "support/fake_console.h"
#include "support/screen_text.h"

namespace {

// Records what the screen looked like each time it was brought up to date for a key.
class RecordingDisplay final : public Display {
 public:
  void watch(const TextScreen& screen) { screen_ = &screen; }
  void refresh() override {}
  // One cursor is recorded per wait, so index n holds the cursor shown after n keys. Fifteen keys
  // without Enter give sixteen records, the last from the wait that meets the end of the script.
  void present() override { cursors.push_back(screen_->cursor()); }
  void bell() override { ++bells; }

  std::vector<CursorView> cursors;
  int bells = 0;

 private:
  const TextScreen* screen_ = nullptr;
};

// Rows are compared over all 80 columns, so text left behind by a removal shows up as a
// difference.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// The console's line entry over scripted keys, its screen shown on a recording display.
struct Entry {
  explicit Entry(ScriptedKeys script, ConsoleHandles handles = {}) : fake(std::move(script), handles) {
    screen.attach(&display);
    display.watch(screen);
  }
  Entry& at(int row, int column) {
    screen.move_cursor(row, column);
    return *this;
  }
  std::string read() { return fake.console.line_entry().read_line(); }
  // The cursor as it was shown while the last key was awaited.
  CursorView last_shown() const { return display.cursors.back(); }

  // Must be declared before screen and stream, which are references into it and are bound in the
  // order of declaration.
  FakeConsole fake;
  TextScreen& screen = fake.screen();
  CapturedStream& stream = fake.stream;
  RecordingDisplay display;
};

struct EditCase {
  const char* script;
  std::string_view entry;
  int bells = 0;
};

class EditingKeys : public ::testing::TestWithParam<EditCase> {};

// Each script ends with Enter; the entry starts at row 2, column 3 and is echoed there.
TEST_P(EditingKeys, GiveTheEntryAndItsEcho) {
  const EditCase& c = GetParam();
  Entry entry(ScriptedKeys(c.script).add("<Enter>"));
  // The prompt fills columns 1 and 2, so the entry begins at column 3, and Home and Esc must not
  // go further left.
  entry.at(2, 1).screen.put_text("> ");
  EXPECT_EQ(c.entry, entry.read());
  EXPECT_EQ(c.bells, entry.display.bells);
  EXPECT_EQ(padded("> " + std::string(c.entry)), row_text(entry.screen, 2));
  EXPECT_EQ((ScreenPosition{3, 1}), entry.screen.position());
}

// Insert mode starts off, so a byte replaces the one under the cursor: in "abc<Home>x" the x takes
// the place of a, and with <Ins> before it the x goes in front. Right at the end of the entry adds
// a blank. Tab overwrites too: from the start of "abcdef" its eight blanks cover all six letters.
// The case with 12 bells has twelve keys between a and b, each ringing once.
INSTANTIATE_TEST_SUITE_P(
    LineEntry, EditingKeys,
    ::testing::Values(
        EditCase{"", ""}, EditCase{"   ", "   "},
        // Typing over, inserting, and the keys that switch insert mode off
        EditCase{"abc<Home>x", "xbc"}, EditCase{"abc<Home><Ins>x", "xabc"},
        EditCase{"abc<Ins><Home>x", "xbc"}, EditCase{"abc<Home><Ins><Ins>x", "xbc"},
        EditCase{"abc<Home><^R>x", "xabc"}, EditCase{"abc<Home><Ins><#10>x", "xbc"},
        EditCase{"abc<Home><Ins><^T>x", "xabc"}, EditCase{"abc<Home><Ins><F1>x", "xabc"},
        EditCase{"abcd<Left><Left>xyz", "abxyz"}, EditCase{"abc<Home><Right><Ins>x", "axbc"},
        // Removing
        EditCase{"abc<Home><BS>", "bc"}, EditCase{"abc<BS>", "ab"}, EditCase{"abc<Left><BS>", "ac"},
        EditCase{"<BS>", ""}, EditCase{"abc<Home><Del>", "bc"}, EditCase{"abc<Del>", "abc"},
        EditCase{"abc<Home><Ins><Del>x", "xbc"}, EditCase{"abc<Home><Right><Ins><BS>x", "xbc"},
        EditCase{"12345<Esc>", ""}, EditCase{"12345<Esc>ab", "ab"}, EditCase{"12<^U>3", "3"},
        EditCase{"abcdef<Left><Left><Left><C-End>", "abc"},
        EditCase{"abcdef<Home><Right><^E>", "a"},
        // Moving
        EditCase{"abc<Home><End>x", "abcx"}, EditCase{"abc<Home><^N>x", "abcx"},
        EditCase{"abc<^K>x", "xbc"}, EditCase{"ab<#29>x", "ax"}, EditCase{"ab<Home><#28>x", "ax"},
        EditCase{"abc<Home><Left>x", "xbc"}, EditCase{"ab<Right>", "ab "},
        EditCase{"ab<Right><Right>x", "ab  x"}, EditCase{"abc<Home><Right>x", "axc"},
        EditCase{"one two<C-Left>x", "one xwo"}, EditCase{"one two  <C-Left>x", "one xwo  "},
        EditCase{"  <C-Left>x", "x "}, EditCase{"abc<^B><^B>x", "xbc"},
        EditCase{"one two<Home><C-Right>x", "one xwo"}, EditCase{"a,,b<Home><^F>x", "a,,x"},
        EditCase{"ab  <Home><C-Right>x", "ab  x"}, EditCase{"a-b9_Z<Home><^F><^F>x", "a-b9_x"},
        // Tab: blanks to the next multiple of 8, in insert mode too
        EditCase{"abc<Tab>x", "abc     x"}, EditCase{"abcdefgh<Tab>x", "abcdefgh        x"},
        EditCase{"ab<Home><Ins><Tab>", "        ab"}, EditCase{"abcdef<Home><Tab>", "        "},
        // Bytes that are typed, including control bytes shown as their glyphs
        EditCase{"<^A><^D><^O><^P><^Q><^S><^V><^Z><#127><#255><#252>",
                 "\x01\x04\x0F\x10\x11\x13\x16\x1A\x7F\xFF\xFC"},
        EditCase{"<L#1><L#13><L#254>", "\x01\x0D\xFE"},
        // Keys without a use ring the bell; 253 is ignored; keys with no byte do nothing
        EditCase{"a<Up><Down><#30><#31><PgUp><PgDn><C-PgDn><C-Home><^L><^G><#0><BackTab>b", "ab",
                 12},
        EditCase{"a<A-x><A-7><S-F1><C-F12><A-F5><#254>b", "ab", 6}, EditCase{"a<#253>b", "ab"},
        EditCase{"a<A-Left><C-Del><S-Home><Nothing><F5><F12>b", "ab"}));

TEST(LineEntry, RefusesWhatWouldPass255BytesWithTheBell) {
  // The keys come one by one here, so 255 go in and the 256th alone is refused.
  Entry at_limit(ScriptedKeys(std::string(256, 'a')).add("<Enter>"));
  EXPECT_EQ(std::string(255, 'a'), at_limit.read());
  EXPECT_EQ(1, at_limit.display.bells);

  // A group is taken whole or not at all; so are Tab's blanks and Right's blank.
  Entry group(ScriptedKeys(std::string(250, 'a')).add("[bcdefg][hijkl]<Tab><Right><Enter>"));
  // 250 + 6 passes 255, so "bcdefg" is refused; "hijkl" fits exactly, and then Tab and Right are
  // refused as well, which makes three bells.
  EXPECT_EQ(std::string(250, 'a') + "hijkl", group.read());
  EXPECT_EQ(3, group.display.bells);
}

TEST(LineEntry, EntryGoesOnInTheNextRowAndLeftFromColumn1GoesToColumn80Above) {
  Entry entry(ScriptedKeys("abcdefghij<Left><Left><Left><Left><Left>"));
  entry.at(5, 75);
  EXPECT_THROW(entry.read(), RunFailure);
  EXPECT_EQ("abcdef", row_text(entry.screen, 5).substr(74));
  EXPECT_EQ(padded("ghij"), row_text(entry.screen, 6));
  const std::vector<CursorView>& shown = entry.display.cursors;
  ASSERT_EQ(16u, shown.size());
  // Six of the ten letters fill columns 75 to 80 and four go into row 6, so the cursor stands in
  // column 5. Four Lefts reach column 1, and the fifth crosses back to row 5.
  EXPECT_EQ((CursorView{6, 5, true, CursorShape::normal}), shown[10]);
  EXPECT_EQ((CursorView{6, 1, true, CursorShape::normal}), shown[14]);
  EXPECT_EQ((CursorView{5, 80, true, CursorShape::normal}), shown[15]);
}

TEST(LineEntry, LastByteInColumn80PutsTheCursorOnTheNextRowAndEnterLeavesAnEmptyRow) {
  Entry entry(ScriptedKeys("abcdef<Enter>"));
  entry.at(5, 75);
  EXPECT_EQ("abcdef", entry.read());
  // The entry's six bytes end in column 80, so the cursor already stands in row 6; Enter moves on
  // from there to row 7.
  EXPECT_EQ((CursorView{6, 1, true, CursorShape::normal}), entry.last_shown());
  EXPECT_EQ((ScreenPosition{7, 1}), entry.screen.position());
}

TEST(LineEntry, EntryOnTheBottomRowScrollsTheTextAreaAndIsFollowedThere) {
  Entry entry(ScriptedKeys("abcdefghij<Home>x<End><BS><BS><BS><BS><BS>"));
  entry.at(25, 1).screen.put_text("status");
  entry.at(24, 75);
  EXPECT_THROW(entry.read(), RunFailure);
  EXPECT_EQ(1u, entry.screen.scroll_count());
  // The scroll took the start of the entry from row 24 to row 23. Five backspaces cut ten bytes to
  // "xbcde", which ends in column 79, and the cursor comes back across the row edge to column 80.
  EXPECT_EQ("xbcde ", row_text(entry.screen, 23).substr(74));
  EXPECT_EQ(padded(""), row_text(entry.screen, 24));
  EXPECT_EQ(padded("status"), row_text(entry.screen, 25));
  EXPECT_EQ((CursorView{23, 80, true, CursorShape::normal}), entry.last_shown());
}

TEST(LineEntry, EscBlanksTheEntryAndPutsTheCursorWhereItBegan) {
  Entry entry(ScriptedKeys("12345<Esc>"));
  entry.at(3, 1).screen.put_text("? ");
  // Without Enter the read fails when the script runs out, so the last cursor shown is the one
  // from inside the entry.
  EXPECT_THROW(entry.read(), RunFailure);
  EXPECT_EQ(padded("? "), row_text(entry.screen, 3));
  EXPECT_EQ((CursorView{3, 3, true, CursorShape::normal}), entry.last_shown());
}

TEST(LineEntry, PendingWrapTakesTheNextRowBeforeTheEntryBegins) {
  Entry entry(ScriptedKeys("ab<Esc>"));
  entry.at(4, 1).screen.put_text(std::string(80, '-'));
  EXPECT_THROW(entry.read(), RunFailure);
  EXPECT_EQ((CursorView{5, 1, true, CursorShape::normal}), entry.last_shown());
  EXPECT_EQ(std::string(80, '-'), row_text(entry.screen, 4));
}

TEST(LineEntry, CursorShowsInsertModeWhileWaitingAndIsHiddenOtherwise) {
  Entry entry(ScriptedKeys("a<Ins>b<Home><Enter>"));
  entry.at(1, 1);
  EXPECT_EQ("ab", entry.read());
  std::vector<CursorShape> shapes;
  for (const CursorView& shown : entry.display.cursors) {
    EXPECT_TRUE(shown.visible);
    shapes.push_back(shown.shape);
  }
  // One shape for each of the five waits: the insert shape appears after Ins and goes away after
  // Home, which switches insert mode off.
  EXPECT_EQ((std::vector{CursorShape::normal, CursorShape::normal, CursorShape::insert,
                         CursorShape::insert, CursorShape::normal}),
            shapes);
  EXPECT_FALSE(entry.screen.cursor().visible);
}

TEST(LineEntry, TypedAheadBytesGoInBeforeTheNextKeyActs) {
  Entry entry(ScriptedKeys("[abcdefghijklmnopqrs<Left>]x<Enter>"));
  entry.at(1, 1);
  // Of the 19 letters 16 go in as a full group; Left puts in q, r and s before it moves, and x
  // then replaces s.
  EXPECT_EQ("abcdefghijklmnopqrx", entry.read());
  // While keys were waiting the echo lagged behind by whole groups.
  EXPECT_EQ(1, entry.display.cursors[16].column);
  EXPECT_EQ(17, entry.display.cursors[17].column);
}

TEST(LineEntry, EndOfInputInsideAnEntryIsInputPastEndOfFileAtTheCallersSite) {
  Entry entry(ScriptedKeys::from_redirected("40960"), {.stdin_is_console = false, .stdout_is_console = true});
  CallSite site;
  try {
    entry.fake.console.line_entry().read_line(site);
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(Failure::input_past_end, failure.number());
    EXPECT_EQ(site.offset(), failure.site().offset());
    EXPECT_EQ(site.segment(), failure.site().segment());
  }
}

// The texts are owned strings, because a case can hold a zero byte and others are put together at
// run time.
struct RedirectedCase {
  std::string input;
  std::string entry;
  int bells = 0;
};

class RedirectedInput : public ::testing::TestWithParam<RedirectedCase> {};

TEST_P(RedirectedInput, BytesActAsTheirKeysAndTheRestAreTyped) {
  const RedirectedCase& c = GetParam();
  Entry entry(ScriptedKeys::from_redirected(c.input), {.stdin_is_console = false, .stdout_is_console = true});
  EXPECT_EQ(c.entry, entry.read());
  EXPECT_EQ(c.bells, entry.display.bells);
}

// A line feed ends a redirected line, though at the keyboard byte 10 does nothing. In the six-byte
// case the zero byte goes in as 254, while byte 254 itself rings the bell and adds nothing; the
// length 6 keeps the text from stopping at the zero. The 256 sevens make fifteen groups, 240
// bytes, and the sixteenth group would bring the entry to 256, so it is refused whole with one
// bell.
INSTANTIATE_TEST_SUITE_P(
    LineEntry, RedirectedInput,
    ::testing::Values(RedirectedCase{"40960\r\n", "40960"}, RedirectedCase{"n\n", "n"},
                      RedirectedCase{"\r", ""}, RedirectedCase{"ab\bc\td\r", "ac      d"},
                      RedirectedCase{"12\x1b"
                                     "3\r",
                                     "3"},
                      RedirectedCase{std::string("a\0b\xFE"
                                                 "c\r",
                                                 6),
                                     "a\xFE"
                                     "bc",
                                     1},
                      // Bytes that act as keys only at the keyboard are typed.
                      RedirectedCase{"\x01\x02\x05\x0B\x1D\x07\xFD\r",
                                     "\x01\x02\x05\x0B\x1D\x07\xFD"},
                      // In groups of 16: 250 bytes and 6 more make a group that would pass 255.
                      RedirectedCase{std::string(256, '7') + "\r", std::string(240, '7'), 1}));

// Test names must be unique and made of letters, digits and underscores, so each pair of handles
// gets its own pair of words.
std::string handles_name(const ::testing::TestParamInfo<ConsoleHandles>& info) {
  return std::string(info.param.stdin_is_console ? "KeyboardIn" : "FileIn") +
         (info.param.stdout_is_console ? "ScreenOut" : "FileOut");
}

ScriptedKeys keys_for(const ConsoleHandles& handles, std::string_view typed) {
  if (!handles.stdin_is_console) return ScriptedKeys::from_redirected(typed);
  ScriptedKeys keys;
  for (char c : typed) keys.add(KeyEvent::of_byte(static_cast<std::uint8_t>(c)));
  return keys;
}

class StandardHandles : public ::testing::TestWithParam<ConsoleHandles> {};

TEST_P(StandardHandles, LineIsEditedOnTheScreenAndWrittenToARedirectedOutputAtEnter) {
  const ConsoleHandles& h = GetParam();
  Entry entry(keys_for(h, "ab\bc\xFE\r"), h);
  entry.at(2, 5);
  EXPECT_EQ("ac", entry.read());
  // The line is shown if either handle is a console; with both redirected the screen keeps its
  // cursor at row 2, column 5.
  const bool shown = h.stdin_is_console || h.stdout_is_console;
  EXPECT_EQ(padded(shown ? "    ac" : ""), row_text(entry.screen, 2));
  EXPECT_EQ((shown ? ScreenPosition{3, 1} : ScreenPosition{2, 5}), entry.screen.position());
  if (h.stdout_is_console) {
    EXPECT_EQ("", entry.stream.text());
    EXPECT_EQ(1, entry.display.bells);
  } else {
    // The bell goes to the output as a byte ahead of the line, which is written at Enter in its
    // final form: the removed b and the backspace do not appear.
    EXPECT_EQ("\aac\r\n", entry.stream.text());
    EXPECT_EQ(0, entry.display.bells);
  }
  EXPECT_EQ(shown, !entry.display.cursors.empty());
}

TEST_P(StandardHandles, BreakKeyLeavesTheCursorBehindTheBytesTypedSoFar) {
  const ConsoleHandles& h = GetParam();
  Entry entry(keys_for(h, "123\b4\x03"), h);
  entry.at(2, 5);
  EXPECT_THROW(entry.read(), BreakKey);
  // The bytes so far are written without a line end, unlike at Enter.
  EXPECT_EQ(h.stdout_is_console ? "" : "124", entry.stream.text());
  if (h.stdin_is_console || h.stdout_is_console) {
    EXPECT_EQ(padded("    124"), row_text(entry.screen, 2));
    EXPECT_EQ((ScreenPosition{2, 8}), entry.screen.position());
  }
}

INSTANTIATE_TEST_SUITE_P(LineEntry, StandardHandles,
                         ::testing::Values(ConsoleHandles{true, true}, ConsoleHandles{true, false},
                                           ConsoleHandles{false, true}, ConsoleHandles{false, false}),
                         handles_name);

TEST(LineEntry, BreakKeyTypedAheadPutsTheGroupInFirst) {
  Entry entry(ScriptedKeys("x<Home><Ins>[12<^C>]"));
  entry.at(1, 1);
  EXPECT_THROW(entry.read(), BreakKey);
  // The waiting 12 goes in before x, and the cursor then moves past x to column 4.
  EXPECT_EQ(padded("12x"), row_text(entry.screen, 1));
  EXPECT_EQ((ScreenPosition{1, 4}), entry.screen.position());
}

// Whoever reads a redirected standard output (a pipe to a person or a program) must see the
// prompt before a key is awaited.
TEST(LineEntry, RedirectedOutputIsFlushedBeforeEachWait) {
  FakeConsole fake(ScriptedKeys("<Enter>"), {.stdin_is_console = true, .stdout_is_console = false});
  std::string seen;
  // The sent text is sampled just before the key is handed over, so the prompt must have left the
  // stream by then.
  fake.keys.before_each_key = [&] { seen = fake.stream.sent(); };
  fake.print().print_item("Prompt? ", Separator::semicolon);
  EXPECT_EQ("", fake.console.line_entry().read_line());
  EXPECT_EQ("Prompt? ", seen);
}

}  // namespace
