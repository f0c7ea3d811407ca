#pragma once
#include <cstdint>
#include <span>

/// One character cell of the text screen: a code-page-437 byte and its attribute.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t {
  normal,    ///< an underline at the foot of the cell
  insert,    ///< the lower half of the cell (a block where the terminal has no half)
  start_up,  ///< whatever the display showed before the program started
};

/// The cursor as a display must show it. Rows 1..25, columns 1..80; a pending wrap (column 81)
/// is shown on column 80.
struct CursorView {
  int row = 1;
  int column = 1;
  bool visible = false;
  CursorShape shape = CursorShape::normal;
  friend bool operator==(const CursorView&, const CursorView&) = default;
};

/// What a display needs to know of the 80x25 text screen it mirrors.
class ScreenView {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;
  using Row = std::span<const Cell, columns>;

  virtual ~ScreenView() = default;
  /// Row r, 1..25.
  virtual Row row(int r) const = 0;
  virtual CursorView cursor() const = 0;
  /// How many times the text area (rows 1 to 24) has scrolled up by one row since the start.
  /// A display that knows the count it last showed can move rows instead of redrawing them.
  virtual std::uint64_t scroll_count() const = 0;
};
