#pragma once
#include <cstddef>
#include <string_view>

#include "console/output_channel.h"

/// A layout text whose text fields give each item a fixed width. A text field is a backslash,
/// zero or more blanks and a backslash; its width counts both backslashes. Every other byte,
/// a backslash that opens no field included, is ordinary text written unchanged.
class FieldTemplate {
 public:
  /// The text is held, not copied: it must outlive the statement.
  explicit FieldTemplate(std::string_view text) noexcept : text_(text) {}

  /// Writes one item through the template: the ordinary text up to the next field when none is
  /// pending, the item cut or padded with blanks to the field's width, then the ordinary text
  /// up to the following field or the template's end. An item that comes after the template's
  /// end starts it again. Raises "Illegal function call" for a template without a field.
  void put_item(std::string_view item, OutputChannel& channel, const CallSite& site);

 private:
  struct Field {
    std::size_t start;
    std::size_t width;
  };
  /// The first field at or after `from`, or a field of width 0 at the end of the text.
  Field find_field(std::size_t from) const noexcept;
  /// Writes the ordinary text from the scan position to the next field and makes it pending.
  void advance_to_field(OutputChannel& channel, const CallSite& site);

  std::string_view text_;
  std::size_t scan_ = 0;
  std::size_t pending_width_ = 0;  ///< 0: no field pending
};
