#include "platform/terminal/terminfo_entry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int k_legacy_magic = 0432;
constexpr int k_wide_numbers_magic = 01036;

/// A standard capability this program reads, by its place in its section (the order of
/// term(5), which every compiled description follows).
struct StandardCapability {
  std::string_view name;
  int index;
};

constexpr StandardCapability k_standard_flags[] = {{"am", 1}, {"xenl", 4}};
constexpr StandardCapability k_standard_numbers[] = {{"colors", 13}};
constexpr StandardCapability k_standard_strings[] = {
    {"cr", 2},     {"csr", 3},    {"clear", 5},  {"hpa", 8},    {"cup", 10},  {"civis", 13},
    {"cub1", 14},  {"cnorm", 16}, {"cvvis", 20}, {"blink", 26}, {"bold", 27}, {"sgr0", 39},
    {"cud", 107},  {"cub", 111},  {"cuf", 112},  {"cuu", 114},  {"ind", 129}, {"smam", 151},
    {"rmam", 152}, {"setaf", 359}, {"setab", 360}};

/// Reads the little-endian integers of a compiled description, every read checked against
/// the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) noexcept : bytes_(bytes) {}

  bool ok() const noexcept { return ok_; }
  std::size_t at() const noexcept { return at_; }
  bool at_end() const noexcept { return at_ >= bytes_.size(); }

  int integer(int width) noexcept {
    if (!take(static_cast<std::size_t>(width))) return 0;
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes_[at_ - width + static_cast<std::size_t>(i)]);
    if (width == 2) return static_cast<std::int16_t>(value);
    return static_cast<std::int32_t>(value);
  }
  /// A count or size: a short that may not be negative.
  std::size_t count() noexcept {
    const int value = integer(2);
    if (value < 0) ok_ = false;
    return value < 0 ? 0 : static_cast<std::size_t>(value);
  }
  std::vector<int> integers(std::size_t count, int width) {
    std::vector<int> values;
    for (std::size_t i = 0; i < count && ok_; ++i) values.push_back(integer(width));
    return values;
  }
  std::string_view bytes(std::size_t count) noexcept {
    if (!take(count)) return {};
    return bytes_.substr(at_ - count, count);
  }
  /// Integers start on an even place: a byte section of odd length is followed by a pad byte.
  void align() noexcept {
    if (at_ % 2 != 0) take(1);
  }

 private:
  bool take(std::size_t count) noexcept {
    if (!ok_ || count > bytes_.size() - at_) {
      ok_ = false;
      return false;
    }
    at_ += count;
    return true;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

/// The NUL-terminated string at `offset` of `table`; nothing for an absent or cancelled one
/// (a negative offset) or one that runs past the table.
std::optional<std::string_view> string_at(std::string_view table, int offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return std::nullopt;
  const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
  if (end == std::string_view::npos) return std::nullopt;
  return table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset));
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::parse(std::string_view bytes) {
  Reader in(bytes);
  const int magic = in.integer(2);
  if (magic != k_legacy_magic && magic != k_wide_numbers_magic) return std::nullopt;
  const int number_width = magic == k_legacy_magic ? 2 : 4;
  const std::size_t names_size = in.count();
  const std::size_t flag_count = in.count();
  const std::size_t number_count = in.count();
  const std::size_t string_count = in.count();
  const std::size_t table_size = in.count();

  TerminfoEntry entry;
  const std::string_view names = in.bytes(names_size);
  entry.names_ = names.substr(0, names.find('\0'));
  const std::string_view flags = in.bytes(flag_count);
  in.align();
  const std::vector<int> numbers = in.integers(number_count, number_width);
  const std::vector<int> offsets = in.integers(string_count, 2);
  const std::string_view table = in.bytes(table_size);
  if (!in.ok()) return std::nullopt;

  for (const auto& [name, index] : k_standard_flags)
    if (static_cast<std::size_t>(index) < flags.size() && flags[static_cast<std::size_t>(index)] == 1)
      entry.flags_.emplace(name);
  for (const auto& [name, index] : k_standard_numbers)
    if (static_cast<std::size_t>(index) < numbers.size() && numbers[static_cast<std::size_t>(index)] >= 0)
      entry.numbers_.emplace(name, numbers[static_cast<std::size_t>(index)]);
  for (const auto& [name, index] : k_standard_strings)
    if (static_cast<std::size_t>(index) < offsets.size())
      if (const auto value = string_at(table, offsets[static_cast<std::size_t>(index)]))
        entry.strings_.emplace(name, *value);

  // The extended capabilities, when the file goes on: their counts, their values, then a
  // table that holds the string values followed by the names of all of them.
  if (in.at_end()) return entry;
  in.align();
  if (in.at_end()) return entry;
  const std::size_t extended_flags = in.count();
  const std::size_t extended_numbers = in.count();
  const std::size_t extended_strings = in.count();
  in.count();  // the number of items in the table, which the other counts give
  const std::size_t extended_table_size = in.count();
  const std::string_view extended_flag_values = in.bytes(extended_flags);
  in.align();
  const std::vector<int> extended_number_values = in.integers(extended_numbers, number_width);
  const std::vector<int> value_offsets = in.integers(extended_strings, 2);
  const std::vector<int> name_offsets =
      in.integers(extended_flags + extended_numbers + extended_strings, 2);
  const std::string_view extended_table = in.bytes(extended_table_size);
  if (!in.ok()) return std::nullopt;

  std::size_t names_start = 0;
  for (int offset : value_offsets)
    if (const auto value = string_at(extended_table, offset))
      names_start = std::max(names_start, static_cast<std::size_t>(offset) + value->size() + 1);
  const std::string_view name_table = extended_table.substr(std::min(names_start, extended_table.size()));
  std::size_t next_name = 0;
  const auto name = [&]() -> std::optional<std::string_view> {
    return string_at(name_table, name_offsets[next_name++]);
  };
  for (std::size_t i = 0; i < extended_flags; ++i)
    if (const auto n = name(); n && extended_flag_values[i] == 1) entry.flags_.emplace(*n);
  for (std::size_t i = 0; i < extended_numbers; ++i)
    if (const auto n = name(); n && extended_number_values[i] >= 0)
      entry.numbers_.emplace(*n, extended_number_values[i]);
  for (std::size_t i = 0; i < extended_strings; ++i)
    if (const auto n = name())
      if (const auto value = string_at(extended_table, value_offsets[i]))
        entry.strings_.emplace(*n, *value);
  return entry;
}

int TerminfoEntry::number(std::string_view name) const {
  const auto found = numbers_.find(name);
  return found == numbers_.end() ? -1 : found->second;
}

std::string_view TerminfoEntry::text(std::string_view name) const {
  const auto found = strings_.find(name);
  return found == strings_.end() ? std::string_view() : std::string_view(found->second);
}
