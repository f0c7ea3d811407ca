#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/keys/key_event.h"

/// One row of a terminal's key table: the bytes the terminal sends for a key. A '*' in the bytes
/// stands for xterm's modifier parameter m, 2 to 8, whose value less one holds Shift (1), Alt (2)
/// and Ctrl (4); such a row stands for seven sequences.
struct KeySequenceRow {
  std::string_view bytes;
  NamedKey key;
  Modifiers modifiers = {};
};

/// The key table of one family of terminals.
struct TerminalFamily {
  std::string_view name;
  std::span<const KeySequenceRow> rows;
};

namespace key_tables {
using enum NamedKey;
inline constexpr Modifiers k_shift{.shift = true};
inline constexpr Modifiers k_ctrl{.ctrl = true};
inline constexpr Modifiers k_ctrl_shift{.shift = true, .ctrl = true};

/// xterm and the VTE terminals, in normal and in cursor-key (application) mode.
inline constexpr KeySequenceRow k_xterm[] = {
    // The cursor keys are CSI in normal mode and SS3 in cursor-key mode; with a modifier they are
    // always CSI 1;m.
    {"\033[A", up}, {"\033OA", up}, {"\033[1;*A", up},
    {"\033[B", down}, {"\033OB", down}, {"\033[1;*B", down},
    {"\033[C", right}, {"\033OC", right}, {"\033[1;*C", right},
    {"\033[D", left}, {"\033OD", left}, {"\033[1;*D", left},
    {"\033[H", home}, {"\033OH", home}, {"\033[1;*H", home},
    {"\033[F", end}, {"\033OF", end}, {"\033[1;*F", end},
    // The editing keys as a VT220 numbers them.
    {"\033[2~", insert}, {"\033[2;*~", insert},
    {"\033[3~", del}, {"\033[3;*~", del},
    {"\033[5~", page_up}, {"\033[5;*~", page_up},
    {"\033[6~", page_down}, {"\033[6;*~", page_down},
    {"\033[Z", back_tab},
    // F1-F4 are the VT100's PF1-PF4; F5-F12 keep the gaps of the VT220's numbering.
    {"\033OP", f1}, {"\033[1;*P", f1},
    {"\033OQ", f2}, {"\033[1;*Q", f2},
    {"\033OR", f3}, {"\033[1;*R", f3},
    {"\033OS", f4}, {"\033[1;*S", f4},
    {"\033[15~", f5}, {"\033[15;*~", f5},
    {"\033[17~", f6}, {"\033[17;*~", f6},
    {"\033[18~", f7}, {"\033[18;*~", f7},
    {"\033[19~", f8}, {"\033[19;*~", f8},
    {"\033[20~", f9}, {"\033[20;*~", f9},
    {"\033[21~", f10}, {"\033[21;*~", f10},
    {"\033[23~", f11}, {"\033[23;*~", f11},
    {"\033[24~", f12}, {"\033[24;*~", f12},
};

/// tmux (checked on 3.3a) sends a pane xterm's normal-mode keys, but Home and End as the VT220's
/// Find and Select keys.
inline constexpr KeySequenceRow k_tmux[] = {
    {"\033[1~", home},
    {"\033[4~", end},
};

/// rxvt-unicode, where it differs from xterm. A modifier replaces the final '~' of a VT220 key:
/// '$' for Shift, '^' for Ctrl, '@' for both.
inline constexpr KeySequenceRow k_rxvt[] = {
    {"\033[7~", home}, {"\033[7$", home, k_shift},
    {"\033[7^", home, k_ctrl}, {"\033[7@", home, k_ctrl_shift},
    {"\033[8~", end}, {"\033[8$", end, k_shift},
    {"\033[8^", end, k_ctrl}, {"\033[8@", end, k_ctrl_shift},
    {"\033[2$", insert, k_shift}, {"\033[2^", insert, k_ctrl}, {"\033[2@", insert, k_ctrl_shift},
    {"\033[3$", del, k_shift}, {"\033[3^", del, k_ctrl}, {"\033[3@", del, k_ctrl_shift},
    {"\033[5$", page_up, k_shift}, {"\033[5^", page_up, k_ctrl},
    {"\033[5@", page_up, k_ctrl_shift},
    {"\033[6$", page_down, k_shift}, {"\033[6^", page_down, k_ctrl},
    {"\033[6@", page_down, k_ctrl_shift},
    // Shift turns the arrows' last letter to lower case; Ctrl sends them as SS3 in lower case.
    {"\033[a", up, k_shift}, {"\033Oa", up, k_ctrl},
    {"\033[b", down, k_shift}, {"\033Ob", down, k_ctrl},
    {"\033[c", right, k_shift}, {"\033Oc", right, k_ctrl},
    {"\033[d", left, k_shift}, {"\033Od", left, k_ctrl},
    // F1-F4 are VT220 keys too. Shift counts ten keys on, as the VT220's F11-F20 did, so
    // Shift+F1 and Shift+F2 send F11 and F12 (and Ctrl+Shift+F1 and F2 send Ctrl+F11 and F12) and
    // read as those; past F20 the numbers start again with '$' or '@'.
    {"\033[11~", f1}, {"\033[11^", f1, k_ctrl},
    {"\033[12~", f2}, {"\033[12^", f2, k_ctrl},
    {"\033[13~", f3}, {"\033[13^", f3, k_ctrl},
    {"\033[25~", f3, k_shift}, {"\033[25^", f3, k_ctrl_shift},
    {"\033[14~", f4}, {"\033[14^", f4, k_ctrl},
    {"\033[26~", f4, k_shift}, {"\033[26^", f4, k_ctrl_shift},
    {"\033[15^", f5, k_ctrl}, {"\033[28~", f5, k_shift}, {"\033[28^", f5, k_ctrl_shift},
    {"\033[17^", f6, k_ctrl}, {"\033[29~", f6, k_shift}, {"\033[29^", f6, k_ctrl_shift},
    {"\033[18^", f7, k_ctrl}, {"\033[31~", f7, k_shift}, {"\033[31^", f7, k_ctrl_shift},
    {"\033[19^", f8, k_ctrl}, {"\033[32~", f8, k_shift}, {"\033[32^", f8, k_ctrl_shift},
    {"\033[20^", f9, k_ctrl}, {"\033[33~", f9, k_shift}, {"\033[33^", f9, k_ctrl_shift},
    {"\033[21^", f10, k_ctrl}, {"\033[34~", f10, k_shift}, {"\033[34^", f10, k_ctrl_shift},
    {"\033[23^", f11, k_ctrl}, {"\033[23$", f11, k_shift}, {"\033[23@", f11, k_ctrl_shift},
    {"\033[24^", f12, k_ctrl}, {"\033[24$", f12, k_shift}, {"\033[24@", f12, k_ctrl_shift},
};

/// The Linux console, where it differs from xterm. It sends most modified keys as plain ones;
/// its Shift+F1 to F8 (CSI 25~ to 34~) read as rxvt's Shift+F3 to F10, still F-keys with Shift.
inline constexpr KeySequenceRow k_linux_console[] = {
    {"\033[[A", f1}, {"\033[[B", f2}, {"\033[[C", f3}, {"\033[[D", f4}, {"\033[[E", f5},
    {"\033[1~", home},
    {"\033[4~", end},
    {"\033\t", back_tab},
};
}  // namespace key_tables

/// Every family whose keys are decoded. No sequence of theirs is a prefix of another, and a
/// sequence that two families share is the same key in both.
inline constexpr TerminalFamily k_terminal_families[] = {
    {"xterm", key_tables::k_xterm},
    {"tmux", key_tables::k_tmux},
    {"rxvt-unicode", key_tables::k_rxvt},
    {"Linux console", key_tables::k_linux_console},
};

/// The longest sequence a row may stand for.
inline constexpr std::size_t k_max_key_sequence = 8;

/// One byte sequence with the key and modifiers it stands for.
struct KeySequence {
  std::array<char, k_max_key_sequence> bytes{};
  std::uint8_t size = 0;
  NamedKey key = NamedKey::none;
  Modifiers modifiers;

  /// The bytes, as a view into this sequence.
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

/// The sequences one row stands for: one, or seven for a row with '*'.
class RowSequences {
 public:
  constexpr explicit RowSequences(const KeySequenceRow& row) {
    if (row.bytes.find('*') == std::string_view::npos) {
      add(row, row.modifiers, '*');
      return;
    }
    for (char m = '2'; m <= '8'; ++m) {
      const int bits = m - '1';
      add(row, {.shift = (bits & 1) != 0, .alt = (bits & 2) != 0, .ctrl = (bits & 4) != 0}, m);
    }
  }
  /// The sequences, in the order of m for a row with '*'.
  constexpr const KeySequence* begin() const { return sequences_.data(); }
  constexpr const KeySequence* end() const { return sequences_.data() + count_; }

 private:
  constexpr void add(const KeySequenceRow& row, Modifiers modifiers, char parameter) {
    KeySequence& sequence = sequences_[count_++];
    for (char c : row.bytes) sequence.bytes[sequence.size++] = c == '*' ? parameter : c;
    sequence.key = row.key;
    sequence.modifiers = modifiers;
  }

  std::array<KeySequence, 7> sequences_{};
  std::size_t count_ = 0;
};
