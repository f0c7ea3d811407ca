#pragma once
#include <cstdint>

/// The keys that give no byte of their own, named as on a PC keyboard.
enum class NamedKey : std::uint8_t {
  none,
  up, down, left, right,
  home, end, insert, del, page_up, page_down,
  back_tab,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

/// Modifier bits held with a key.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool any() const { return shift || alt || ctrl; }
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

/// One key from the keyboard, or one byte of a redirected standard input.
struct KeyEvent {
  enum class Kind : std::uint8_t {
    byte,     ///< a key that gives a byte (a character or a control byte); it acts as that byte
    literal,  ///< a byte that is typed into the line whatever it is
    named,    ///< a key that gives no byte (arrows, F-keys, ...), with its modifiers
    no_byte,  ///< a key that gives nothing usable (a character with no code-page-437 byte)
  };
  Kind kind = Kind::no_byte;
  std::uint8_t byte = 0;           ///< for byte and literal; for named keys with Alt, unused
  NamedKey key = NamedKey::none;   ///< for named
  Modifiers modifiers;             ///< for named, and Alt with a byte key

  static KeyEvent of_byte(std::uint8_t b, Modifiers m = {}) { return {Kind::byte, b, NamedKey::none, m}; }
  static KeyEvent of_literal(std::uint8_t b) { return {Kind::literal, b, NamedKey::none, {}}; }
  static KeyEvent of_key(NamedKey k, Modifiers m = {}) { return {Kind::named, 0, k, m}; }
  static KeyEvent nothing() { return {}; }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};
