#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

/// One compiled terminfo description, as term(5) lays it out: the legacy format (magic 0432)
/// or the one with 32-bit numbers (01036), and the extended capabilities that ncurses appends
/// (Ss, Se, Sync, ...). Of the standard capabilities it keeps those this program reads; of the
/// extended ones, all. Capabilities are looked up by their terminfo names.
class TerminfoEntry {
 public:
  /// The description in `bytes`, or nothing when they are not a compiled description (a bad
  /// magic number, a section or an offset past the end).
  static std::optional<TerminfoEntry> parse(std::string_view bytes);

  /// The names line: the terminal's names separated by '|', the last one a description.
  const std::string& names() const noexcept { return names_; }
  bool flag(std::string_view name) const { return flags_.contains(name); }
  /// The number, or -1 when the description has none.
  int number(std::string_view name) const;
  /// The string as stored (escapes interpreted, % codes and padding left as they are), or an
  /// empty one when the description has none.
  std::string_view text(std::string_view name) const;

 private:
  std::string names_;
  std::set<std::string, std::less<>> flags_;
  std::map<std::string, int, std::less<>> numbers_;
  std::map<std::string, std::string, std::less<>> strings_;
};
