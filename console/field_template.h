#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/output_channel.h"

/// A layout text broken into its text fields once. A text field is a backslash, zero or more
/// blanks and a backslash; its width counts both backslashes. Every other byte, a backslash
/// that opens no field included, is ordinary text written unchanged.
class TemplateLayout {
 public:
  struct Field {
    std::string_view before;  ///< the ordinary text between the previous field and this one
    std::size_t width;
  };

  /// Breaks a copy of `text` up.
  void parse(std::string_view text);
  std::string_view text() const noexcept { return text_; }
  const std::vector<Field>& fields() const noexcept { return fields_; }
  /// The ordinary text after the last field.
  std::string_view after() const noexcept { return after_; }

 private:
  // Both keep their room from one parse to the next.
  std::string text_;
  std::vector<Field> fields_;
  std::string_view after_;
};

/// A statement's items laid out through a template: where the statement is in its layout.
class FieldTemplate {
 public:
  /// The layout must outlive the statement.
  explicit FieldTemplate(const TemplateLayout& layout) noexcept : layout_(layout) {}

  /// Writes one item through the template: the ordinary text up to the next field when none is
  /// pending, the item cut or padded with blanks to the field's width, then the ordinary text
  /// up to the following field or the template's end. An item that comes after the template's
  /// end starts it again. A short item's bytes reach the channel in one call. Raises "Illegal
  /// function call" for a template without a field, writing nothing.
  void put_item(std::string_view item, OutputChannel& channel, const CallSite& site);

 private:
  const TemplateLayout& layout_;
  std::size_t next_field_ = 0;
  bool pending_ = false;
};
