/*
 * Drives LineEditor directly with key events and checks its entry, position, insert mode, bell and
 * returned step. The main test holds a table of expected effects against what one key does to a
 * freshly prepared editor; the others look at the grouping of typed bytes and at the keys that end
 * an entry. Typed bytes first wait in a group, so the group has to be put in, by another key or by
 * put_group_in, before the entry shows them.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// With types the test checks the new entry, and with bell or nothing it checks that entry and
// position stayed as they were. With acts it asks less: no bell, no end of the entry, and the
// stated insert mode.
enum class Does { types, bell, nothing, acts, ends };
// Insert mode is on when the probed key arrives, so off and switched both mean that it is off
// afterwards.
enum class Insert { kept, off, switched };

struct Expected {
  Does does;
  Insert insert;
};

// What the keys that give a byte should do; every byte not named here is typed.
struct ByteRow {
  std::vector<int> bytes;
  Expected expected;
};
const ByteRow k_byte_rows[] = {
    {{13, 3}, {Does::ends, Insert::off}},
    {{27, 21, 5, 11, 14, 29, 28, 2, 6}, {Does::acts, Insert::off}},
    {{10}, {Does::nothing, Insert::off}},
    {{18}, {Does::nothing, Insert::switched}},
    {{8, 9}, {Does::acts, Insert::kept}},
    {{20, 253}, {Does::nothing, Insert::kept}},
    {{30, 31, 12, 7, 0, 254}, {Does::bell, Insert::kept}},
};

Expected expected_for_byte(std::uint8_t b, bool alt) {
  if (alt && b == 27) return expected_for_byte(b, false);  // Meta+Esc, two quick Esc presses
  // With Alt, ASCII letters and digits ring the bell and other bytes do nothing. The limit of 128
  // keeps out high bytes that a locale may count as letters.
  if (alt) return {std::isalnum(b) && b < 128 ? Does::bell : Does::nothing, Insert::kept};
  for (const ByteRow& row : k_byte_rows)
    if (std::find(row.bytes.begin(), row.bytes.end(), b) != row.bytes.end()) return row.expected;
  return {Does::types, Insert::kept};
}

// What the keys that give no byte should do, each with the modifiers it acts with; F1 to F12 do
// nothing alone and ring the bell with any modifier, and every other combination does nothing.
struct NamedRow {
  NamedKey key;
  Modifiers with;
  Expected expected;
};
constexpr Modifiers k_ctrl{.ctrl = true};
const NamedRow k_named_rows[] = {
    {NamedKey::left, {}, {Does::acts, Insert::off}},
    {NamedKey::left, k_ctrl, {Does::acts, Insert::off}},
    {NamedKey::right, {}, {Does::acts, Insert::off}},
    {NamedKey::right, k_ctrl, {Does::acts, Insert::off}},
    {NamedKey::home, {}, {Does::acts, Insert::off}},
    {NamedKey::home, k_ctrl, {Does::bell, Insert::kept}},
    {NamedKey::end, {}, {Does::acts, Insert::off}},
    {NamedKey::end, k_ctrl, {Does::acts, Insert::off}},
    {NamedKey::insert, {}, {Does::nothing, Insert::switched}},
    {NamedKey::del, {}, {Does::acts, Insert::kept}},
    {NamedKey::up, {}, {Does::bell, Insert::kept}},
    {NamedKey::down, {}, {Does::bell, Insert::kept}},
    {NamedKey::page_up, {}, {Does::bell, Insert::kept}},
    {NamedKey::page_down, {}, {Does::bell, Insert::kept}},
    {NamedKey::page_down, k_ctrl, {Does::bell, Insert::kept}},
    {NamedKey::back_tab, {}, {Does::bell, Insert::kept}},
    {NamedKey::back_tab, {.shift = true}, {Does::bell, Insert::kept}},
};

Expected expected_for_named(NamedKey key, Modifiers m) {
  if (key >= NamedKey::f1 && key <= NamedKey::f12)
    return {m.any() ? Does::bell : Does::nothing, Insert::kept};
  // Modifiers must match exactly: Shift+Left finds no row and so is expected to do nothing, though
  // plain Left acts.
  for (const NamedRow& row : k_named_rows)
    if (row.key == key && row.with == m) return row.expected;
  return {Does::nothing, Insert::kept};
}

struct Probe {
  KeyEvent key;
  Expected expected;
};

std::vector<Probe> every_key() {
  std::vector<Probe> probes;
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    probes.push_back({KeyEvent::of_byte(byte), expected_for_byte(byte, false)});
    probes.push_back({KeyEvent::of_byte(byte, {.alt = true}), expected_for_byte(byte, true)});
    // A literal byte is typed whatever its value, so 13 given this way goes into the entry and
    // does not end it.
    probes.push_back({KeyEvent::of_literal(byte), {Does::types, Insert::kept}});
  }
  for (int k = 0; k <= static_cast<int>(NamedKey::f12); ++k)
    for (int bits = 0; bits < 8; ++bits) {
      Modifiers m{.shift = (bits & 1) != 0, .alt = (bits & 2) != 0, .ctrl = (bits & 4) != 0};
      auto key = static_cast<NamedKey>(k);
      probes.push_back({KeyEvent::of_key(key, m), expected_for_named(key, m)});
    }
  probes.push_back({KeyEvent::nothing(), {Does::nothing, Insert::kept}});
  return probes;
}

// From "abcd" with the position at 2 and insert mode on, every key does what it should to the
// entry, the bell and insert mode.
TEST(LineEditor, EveryKeyActsOnTheEntryTheBellAndInsertModeAsItShould) {
  for (const Probe& probe : every_key()) {
    int bells = 0;
    LineEditor editor(nullptr, [&bells] { ++bells; });
    for (char c : std::string("abcd")) editor.feed(KeyEvent::of_byte(static_cast<std::uint8_t>(c)));
    editor.feed(KeyEvent::of_key(NamedKey::left));
    editor.feed(KeyEvent::of_key(NamedKey::left));
    // The first Left has put the group in, and the two have moved from 4 to 2. Insert mode has to
    // come on last, because Left switches it off.
    editor.feed(KeyEvent::of_key(NamedKey::insert));
    ASSERT_EQ("abcd", editor.entry());

    LineEditor::Step step = editor.feed(probe.key);
    // Without this a typed byte would still be waiting in its group, and the entry would read
    // "abcd".
    editor.put_group_in();
    SCOPED_TRACE(::testing::Message()
                 << "kind " << int(probe.key.kind) << " byte " << int(probe.key.byte) << " key "
                 << int(probe.key.key) << " shift " << probe.key.modifiers.shift << " alt "
                 << probe.key.modifiers.alt << " ctrl " << probe.key.modifiers.ctrl);
    const Expected& e = probe.expected;
    EXPECT_EQ(e.does == Does::ends, step != LineEditor::Step::more);
    EXPECT_EQ(e.does == Does::bell ? 1 : 0, bells);
    if (e.does == Does::types) {
      EXPECT_EQ("ab" + std::string(1, static_cast<char>(probe.key.byte)) + "cd", editor.entry());
    }
    if (e.does == Does::nothing || e.does == Does::bell) {
      EXPECT_EQ("abcd", editor.entry());
      EXPECT_EQ(2u, editor.position());
    }
    // Insert mode is compared while the entry goes on; for 13 and 3 the table's value is not
    // looked at.
    if (step == LineEditor::Step::more) {
      EXPECT_EQ(e.insert == Insert::kept, editor.insert_mode());
    }
  }
}

TEST(LineEditor, TypedBytesGatherInGroupsOf16UntilAnotherKeyOrAPause) {
  LineEditor editor(nullptr, [] {});
  for (int i = 0; i < 16; ++i) editor.feed(KeyEvent::of_byte('a'));
  EXPECT_EQ("", editor.entry());
  // The seventeenth byte pushes the full group of 16 into the entry and begins a new group.
  editor.feed(KeyEvent::of_byte('b'));
  EXPECT_EQ(std::string(16, 'a'), editor.entry());
  editor.feed(KeyEvent::of_byte(253));  // ignored: as if it had not been pressed
  EXPECT_TRUE(editor.has_typed_group());
  // Byte 20 has no effect of its own, yet unlike 253 it puts the waiting group in.
  editor.feed(KeyEvent::of_byte(20));
  EXPECT_EQ(std::string(16, 'a') + "b", editor.entry());
  editor.feed(KeyEvent::of_byte('c'));
  editor.put_group_in();
  EXPECT_EQ(std::string(16, 'a') + "bc", editor.entry());
  EXPECT_FALSE(editor.has_typed_group());
}

TEST(LineEditor, EnterAndBreakMoveThePositionToTheEnd) {
  for (KeyEvent last : {KeyEvent::of_byte(13), KeyEvent::of_byte(3)}) {
    TextScreen screen;
    screen.move_cursor(3, 10);
    LineEditor editor(&screen, [] {});
    for (char c : std::string("abc")) editor.feed(KeyEvent::of_byte(static_cast<std::uint8_t>(c)));
    // Home takes the position back to 0, so reaching 3, and column 10 + 3 = 13, must be the work
    // of the last key.
    editor.feed(KeyEvent::of_key(NamedKey::home));
    EXPECT_NE(LineEditor::Step::more, editor.feed(last));
    EXPECT_EQ(3u, editor.position());
    EXPECT_EQ((ScreenPosition{3, 13}), screen.position());
  }
}

}  // namespace
