#pragma once
#include <cstdint>

#include "platform/keys/key_event.h"

/// What a key does to the line being typed.
enum class EditKey : std::uint8_t {
  type,             ///< types the key's byte
  enter,            ///< ends the entry
  backspace,        ///< removes the byte before the editing position (at 0, the byte at it)
  del,              ///< removes the byte at the editing position
  erase,            ///< removes the whole entry
  erase_to_end,     ///< removes the bytes from the editing position to the end
  home,             ///< editing position to 0
  end,              ///< editing position to the end
  left,             ///< one byte back
  right,            ///< one byte forward; at the end a blank is put in
  word_left,        ///< back to the first byte of the word before the position
  word_right,       ///< forward to the first byte of the next word
  toggle_insert,    ///< insert mode on or off
  tab,              ///< blanks up to the next multiple of 8
  break_run,        ///< the break key: the run ends
  none_insert_off,  ///< nothing but switching insert mode off
  none,             ///< nothing at all, though the typed group goes in
  bell,             ///< a key without a use: the bell
  ignore,           ///< as if the key had not been pressed
};

/// How a key treats insert mode before it acts.
enum class InsertEffect : std::uint8_t { kept, off, switched };

/// Whether a byte is an ASCII letter or digit: the bytes that make a word, and the keys that
/// Alt turns into a bell.
bool is_letter_or_digit(std::uint8_t byte) noexcept;

/// What a key from the keyboard, or a byte of a redirected standard input, does to the line.
EditKey edit_key_of(const KeyEvent& key) noexcept;

/// Whether a key switches insert mode off before it acts, switches it, or keeps it.
InsertEffect insert_effect_of(EditKey key) noexcept;
