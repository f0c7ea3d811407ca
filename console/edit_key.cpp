/*
 * Maps each key event to one editing action, and each action to its effect on insert mode, without
 * holding any state. edit_key_of picks the path by the event's kind: bytes go through the control
 * table and the Alt rules, named keys through a switch on their modifiers. LineEditor::feed asks
 * for the action first, and asks for the insert effect only once it has put the typed group in.
 */
#include "console/edit_key.h"

#include <array>

namespace {

// What each control byte does, typed with Ctrl or read from a redirected standard input.
constexpr std::array<EditKey, 32> k_control_bytes = {
    EditKey::bell,             // 0, Ctrl+2
    EditKey::type,             // 1
    EditKey::word_left,        // 2, Ctrl+B
    EditKey::break_run,        // 3, Ctrl+C
    EditKey::type,             // 4
    EditKey::erase_to_end,     // 5, Ctrl+E
    EditKey::word_right,       // 6, Ctrl+F
    EditKey::bell,             // 7, Ctrl+G
    EditKey::backspace,        // 8
    EditKey::tab,              // 9
    EditKey::none_insert_off,  // 10, Ctrl+Enter
    EditKey::home,             // 11, Ctrl+K
    EditKey::bell,             // 12, Ctrl+L
    EditKey::enter,            // 13
    EditKey::end,              // 14, Ctrl+N
    EditKey::type,             // 15
    EditKey::type,             // 16
    EditKey::type,             // 17
    EditKey::toggle_insert,    // 18, Ctrl+R
    EditKey::type,             // 19
    EditKey::none,             // 20, Ctrl+T
    EditKey::erase,            // 21, Ctrl+U
    EditKey::type,             // 22
    EditKey::type,             // 23
    EditKey::type,             // 24
    EditKey::type,             // 25
    EditKey::type,             // 26
    EditKey::erase,            // 27, Esc
    EditKey::right,            // 28
    EditKey::left,             // 29
    EditKey::bell,             // 30, Up
    EditKey::bell,             // 31, Down
};

// Only Alt is looked at here; Ctrl and Shift make no difference to a byte.
EditKey byte_key(std::uint8_t b, const Modifiers& modifiers) noexcept {
  // Two quick presses of Esc reach us as Esc with Alt (a terminal's Meta+Esc): still Esc.
  if (modifiers.alt && b == 27) return EditKey::erase;
  // Tested before the table, so Alt hides the control bytes: byte 3 breaks the run, but with Alt
  // it gives none.
  if (modifiers.alt) return is_letter_or_digit(b) ? EditKey::bell : EditKey::none;
  // The size test is also the bounds check: 31 is the last byte looked up, and 32, the blank, is
  // typed.
  if (b < k_control_bytes.size()) return k_control_bytes[b];
  // The editor returns at once on ignore, so a pending typed group stays pending; the bell of 254
  // puts it in first.
  if (b == 253) return EditKey::ignore;
  if (b == 254) return EditKey::bell;
  return EditKey::type;
}

// Relies on f1 to f12 standing together and in order in NamedKey.
bool is_function_key(NamedKey key) noexcept { return key >= NamedKey::f1 && key <= NamedKey::f12; }

// Each named key acts alone or with the one modifier the table names; any other combination
// gives no byte and does nothing.
EditKey named_key(NamedKey key, const Modifiers& m) noexcept {
  const bool plain = !m.any();
  const bool ctrl_only = m.ctrl && !m.alt && !m.shift;
  // Function keys turn the usual rule round: alone they do nothing, with any modifier they ring.
  if (is_function_key(key)) return plain ? EditKey::none : EditKey::bell;
  switch (key) {
    case NamedKey::up:
    case NamedKey::down:
    case NamedKey::page_up:
      return plain ? EditKey::bell : EditKey::none;
    case NamedKey::page_down:
      return plain || ctrl_only ? EditKey::bell : EditKey::none;
    case NamedKey::back_tab:
      // Shift+Tab may arrive with or without its Shift.
      return plain || (m.shift && !m.alt && !m.ctrl) ? EditKey::bell : EditKey::none;
    // Ctrl+Left and Ctrl+Right give the same actions as the bytes 2 and 6, and Ctrl+End the same
    // as byte 5.
    case NamedKey::left:
      return plain ? EditKey::left : ctrl_only ? EditKey::word_left : EditKey::none;
    case NamedKey::right:
      return plain ? EditKey::right : ctrl_only ? EditKey::word_right : EditKey::none;
    case NamedKey::home:
      return plain ? EditKey::home : ctrl_only ? EditKey::bell : EditKey::none;
    case NamedKey::end:
      return plain ? EditKey::end : ctrl_only ? EditKey::erase_to_end : EditKey::none;
    case NamedKey::insert:
      return plain ? EditKey::toggle_insert : EditKey::none;
    case NamedKey::del:
      return plain ? EditKey::del : EditKey::none;
    default:
      return EditKey::none;
  }
}

}  // namespace

// Plain ASCII ranges, independent of the locale: a byte from 128 up ends a word for the word
// moves.
bool is_letter_or_digit(std::uint8_t b) noexcept {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

EditKey edit_key_of(const KeyEvent& key) noexcept {
  switch (key.kind) {
    case KeyEvent::Kind::byte:
      return byte_key(key.byte, key.modifiers);
    // Skips the table and the Alt rules, so even a byte below 32 is put into the line as it is.
    case KeyEvent::Kind::literal:
      return EditKey::type;
    case KeyEvent::Kind::named:
      return named_key(key.key, key.modifiers);
    case KeyEvent::Kind::no_byte:
      break;
  }
  return EditKey::none;
}

// The actions that move the position without typing, erase more than one byte or end the entry
// switch insert mode off.
InsertEffect insert_effect_of(EditKey key) noexcept {
  switch (key) {
    case EditKey::enter:
    case EditKey::erase:
    case EditKey::erase_to_end:
    case EditKey::home:
    case EditKey::end:
    case EditKey::left:
    case EditKey::right:
    case EditKey::word_left:
    case EditKey::word_right:
    case EditKey::none_insert_off:
      return InsertEffect::off;
    case EditKey::toggle_insert:
      return InsertEffect::switched;
    // Backspace, del and tab land here, so insert mode outlasts small corrections.
    default:
      return InsertEffect::kept;
  }
}
