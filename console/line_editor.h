#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/edit_key.h"
#include "console/text_screen.h"
#include "platform/keys/key_event.h"

/// One line being typed, fed one key at a time: its bytes (at most 255), the editing position,
/// insert mode and the group of typed bytes not yet put in. Every change is echoed on the text
/// screen from the cell where the entry began, the text area scrolling under it as needed. The
/// editor knows nothing of where keys come from or of terminals.
class LineEditor {
 public:
  static constexpr std::size_t k_max_length = 255;
  static constexpr std::size_t k_group_size = 16;

  enum class Step : std::uint8_t {
    more,       ///< the entry goes on
    done,       ///< Enter: the entry is complete
    break_key,  ///< the break key: the run is to end
  };

  /// Begins an empty entry at the screen's cursor; a pending wrap first takes the next row.
  /// Without a screen nothing is echoed. `bell` sounds the bell, for a key without a use and
  /// for bytes that would make the entry too long.
  LineEditor(TextScreen* echo, std::function<void()> bell);

  /// Acts on one key. After `done` or `break_key` the editing position is at the end of the
  /// entry and the cursor behind its last byte; nothing more is to be fed.
  Step feed(const KeyEvent& key);
  /// Puts the typed group into the entry: when no key is waiting, so that the echo catches up.
  void put_group_in();

  std::string_view entry() const noexcept { return entry_; }
  std::size_t position() const noexcept { return position_; }
  bool insert_mode() const noexcept { return insert_; }
  bool has_typed_group() const noexcept { return !group_.empty(); }

 private:
  void type(std::uint8_t byte);
  void put_in(std::string_view bytes);
  void remove(std::size_t from, std::size_t count);
  void backspace();
  void erase_all();
  void erase_to_end();
  void move_right();
  void move_to(std::size_t position);
  bool in_word_at(std::size_t index) const noexcept;
  std::size_t word_start_before() const noexcept;
  std::size_t word_start_after() const noexcept;

  void echo(std::size_t from, std::size_t old_length);
  void show_position();
  void place_before(std::size_t index);
  int row_of(std::size_t index) const noexcept;

  TextScreen* screen_;
  std::function<void()> bell_;
  std::string entry_;
  std::string group_;
  std::size_t position_ = 0;
  bool insert_ = false;
  ScreenPosition start_;             ///< the entry's first cell when it began
  std::uint64_t start_scrolls_ = 0;  ///< the screen's scroll count when it began
};
