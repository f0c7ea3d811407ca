/*
 * Turns machine text into a checked description whose ranges are sorted by address. The file
 * reader loads the bytes and hands them to the text parser, which feeds a MachineParser one line
 * at a time and then calls finish. What a line can show by itself is checked as it is read, with
 * line_ naming it in errors. Reach, overlaps and mirrors wait for finish, because an a20 line may
 * follow the ranges it governs and a mirror may name a range declared further down. The first
 * fault throws, so no partly checked description gets out.
 */
#include "platform/machine/machine_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/encoding/utf8.h"
#include "platform/io/unique_fd.h"
#include "platform/machine/machine_error.h"
#include "platform/machine/read_fully.h"

namespace {

// The newline is absent because parse_machine_text splits there. The carriage return counts as a
// blank, so the text of a file with CRLF line ends parses the same.
constexpr std::string_view k_blanks = " \t\r\v\f";

struct KindWord {
  std::string_view word;
  RangeKind kind;
};

// Read in both directions: parse_line goes from word to kind, kind_word from kind to word for
// messages.
constexpr KindWord k_kind_words[] = {
    {"ram", RangeKind::ram},       {"rom", RangeKind::rom},       {"stuck", RangeKind::stuck},
    {"mirror", RangeKind::mirror}, {"shared", RangeKind::shared}, {"nothing", RangeKind::nothing},
};

// The values double as bit positions in the `given` mask of parse_range, so they must stay
// distinct and below the width of unsigned.
enum class Option : unsigned { fill, image, and_mask, or_mask, model, of, file, offset };

struct OptionWord {
  std::string_view key;
  Option option;
};

constexpr OptionWord k_option_words[] = {
    {"fill", Option::fill},  {"image", Option::image},   {"and", Option::and_mask},
    {"or", Option::or_mask}, {"model", Option::model},   {"of", Option::of},
    {"file", Option::file},  {"offset", Option::offset},
};

// Judges one option against the kind alone; which options need or exclude each other is left to
// check_options. A new option has to be admitted here as well as listed in k_option_words, or
// parse_option refuses it for every kind.
bool takes_option(RangeKind kind, Option option) {
  switch (kind) {
    case RangeKind::ram:
      return option == Option::fill || option == Option::image;
    case RangeKind::rom:
      return option == Option::fill || option == Option::image || option == Option::model ||
             option == Option::file || option == Option::offset;
    case RangeKind::stuck:
      return option == Option::fill || option == Option::image || option == Option::and_mask ||
             option == Option::or_mask;
    case RangeKind::mirror:
      return option == Option::of;
    case RangeKind::shared:
      return option == Option::file || option == Option::offset;
    case RangeKind::nothing:
      return false;
  }
  return false;
}

std::string_view kind_word(RangeKind kind) {
  for (const KindWord& entry : k_kind_words) {
    if (entry.kind == kind) return entry.word;
  }
  return {};
}

std::string quoted(std::string_view text) { return '\'' + std::string(text) + '\''; }

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(k_blanks);
  // Text of nothing but blanks leaves here, before npos could enter the length below. For " ab "
  // the first kept place is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(k_blanks) - first + 1);
}

// The words are views into `text`, not copies: they hold only as long as the characters behind it,
// and parse_line relies on this to find where a word ends in its line.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  for (auto start = text.find_first_not_of(k_blanks); start != std::string_view::npos;
       start = text.find_first_not_of(k_blanks, start)) {
    // The last word may have no blank after it; find_first_of then gives npos, which min brings
    // down to the end of the text.
    const auto end = std::min(text.find_first_of(k_blanks, start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

// Takes bare digits of either case, without a prefix or sign; empty text is no number. `largest`
// must be at least 15, or the subtraction in the bound below would wrap for a large digit.
std::optional<std::uint64_t> parse_hex(std::string_view text, std::uint64_t largest) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    // Tests the bound before multiplying, so that value can never overflow. With a largest of FF,
    // the text "100" reaches value 10 hex, which exceeds (FF - 0) / 16 = F, and is refused; "00FF"
    // passes, as leading zeros leave value at 0.
    if (value > (largest - digit) / 16) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

/// Collects the declarations of a machine text line by line, then checks how they fit.
class MachineParser {
 public:
  MachineParser(std::string_view file_name, const std::filesystem::path& folder) {
    description_.file_name = file_name;
    description_.folder = folder;
  }

  void parse_line(std::string_view line) {
    // Counted before any check, so that a fault in this very line is reported under its own
    // number, and blank and comment lines count too.
    ++line_;
    // Length and encoding are checked on the whole line, so a comment has to meet both rules as
    // well.
    if (line.size() > k_max_machine_line_bytes)
      fail("the line holds more than " + std::to_string(k_max_machine_line_bytes) + " bytes");
    if (!is_utf8(line)) fail("the line is not UTF-8 text");
    // Without a '#', find gives npos and the whole line stays. There is no quoting: a name or a
    // file name ends at the first '#'.
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = split_words(line);
    if (words.empty()) return;
    const std::string_view word = words.front();
    if (word == "name") {
      // The word points into the line, so the distance between the two pointers is where the rest
      // begins. In "  name My PC" that is 6, and the name becomes "My PC" with its inner blank
      // kept, which joining the split words would not ensure.
      const auto rest = static_cast<std::size_t>(word.data() + word.size() - line.data());
      return parse_name(trimmed(line.substr(rest)));
    }
    if (word == "a20") return parse_a20(words);
    for (const KindWord& entry : k_kind_words) {
      if (entry.word == word) return parse_range(entry.kind, words);
    }
    fail("unknown word " + quoted(word) +
         " (a line starts with name, a20, ram, rom, stuck, mirror, shared or nothing)");
  }

  // Callable only on an rvalue, since it moves the description out and leaves the parser spent.
  // The order matters: check_reach needs the ranges still in line order, check_overlaps needs them
  // sorted, and check_mirrors needs them sorted and disjoint.
  MachineDescription finish() && {
    check_reach();
    std::stable_sort(
        description_.ranges.begin(), description_.ranges.end(),
        [](const RangeDeclaration& a, const RangeDeclaration& b) { return a.first < b.first; });
    check_overlaps();
    check_mirrors();
    return std::move(description_);
  }

 private:
  [[noreturn]] void fail(std::string_view what) const { fail_at(line_, what); }

  [[noreturn]] void fail_at(int line, std::string_view what) const {
    throw MachineError({description_.file_name, line}, what);
  }

  void parse_name(std::string_view text) {
    // Line numbers start at 1, so 0 means that no name line has been seen; a20_line_ works the
    // same way.
    if (name_line_ != 0)
      fail("a second name line (the first is line " + std::to_string(name_line_) + ')');
    if (text.empty()) fail("name needs a text");
    name_line_ = line_;
    description_.name = text;
  }

  void parse_a20(std::span<const std::string_view> words) {
    if (a20_line_ != 0)
      fail("a second a20 line (the first is line " + std::to_string(a20_line_) + ')');
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) {
      fail("a20 takes on or off");
    }
    a20_line_ = line_;
    description_.a20 = words[1] == "on";
  }

  void parse_range(RangeKind kind, std::span<const std::string_view> words) {
    // Tested before the range is added: range 8192 is still taken and the next one refused.
    // check_mirrors applies the same bound again with the mirrors' reach counted in.
    if (description_.ranges.size() == k_max_machine_ranges) {
      fail("too many ranges: a machine holds at most " + std::to_string(k_max_machine_ranges));
    }
    if (words.size() < 2) fail(std::string(kind_word(kind)) + " needs a range such as A0000-AFFFF");
    RangeDeclaration range;
    range.kind = kind;
    range.line = line_;
    // The addresses must be in place before the options, because offset= is bounded by the size of
    // the range.
    parse_addresses(words[1], range);
    unsigned given = 0;
    for (const std::string_view word : words.subspan(2)) parse_option(word, range, given);
    check_options(range, given);
    description_.ranges.push_back(std::move(range));
  }

  void parse_addresses(std::string_view text, RangeDeclaration& range) const {
    // Splits at the first dash. A second one stays in the last address, where parse_hex refuses it
    // as a digit.
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) {
      fail("expected a range FIRST-LAST such as A0000-AFFFF, not " + quoted(text));
    }
    range.first = address(text.substr(0, dash));
    range.last = address(text.substr(dash + 1));
    if (range.first > range.last) fail("reversed range " + std::string(text));
  }

  // Accepts any 32-bit number, more than a machine can reach, since the a20 setting is not final
  // yet. A range's ends and a mirror's target are held to the real limit in check_reach.
  std::uint32_t address(std::string_view text) const {
    const auto value = parse_hex(text, std::numeric_limits<std::uint32_t>::max());
    if (!value) fail("bad address " + quoted(text) + " (addresses are hexadecimal, up to 10FFEF)");
    return static_cast<std::uint32_t>(*value);
  }

  std::uint8_t byte(std::string_view key, std::string_view text) const {
    const auto value = parse_hex(text, 0xFF);
    if (!value) fail(std::string(key) + "= takes a hexadecimal byte (00-FF), not " + quoted(text));
    return static_cast<std::uint8_t>(*value);
  }

  std::string file_name(std::string_view key, std::string_view text) const {
    if (text.empty()) fail(std::string(key) + "= needs a file name");
    // No file has such a name: the system would read the name only up to the NUL.
    if (text.find('\0') != std::string_view::npos)
      fail(std::string(key) + "= takes a file name without a NUL byte, not " + quoted(text));
    return std::string(text);
  }

  // Splits at the first '=', so a value may hold more of them: "file=a=b" names the file "a=b". A
  // value cannot hold blanks, as the line has been split at them already.
  void parse_option(std::string_view word, RangeDeclaration& range, unsigned& given) const {
    const auto equals = word.find('=');
    if (equals == std::string_view::npos) fail("expected OPTION=VALUE, not " + quoted(word));
    const std::string_view key = word.substr(0, equals);
    const std::string_view value = word.substr(equals + 1);
    const auto entry = std::find_if(std::begin(k_option_words), std::end(k_option_words),
                                    [&](const OptionWord& option) { return option.key == key; });
    if (entry == std::end(k_option_words)) fail("unknown option " + quoted(word));
    if (!takes_option(range.kind, entry->option)) {
      fail(std::string(key) + "= does not apply to " + std::string(kind_word(range.kind)));
    }
    // One bit for each option seen on this line: fill= sets 1 and image= sets 2, so both together
    // give 3. A repeated option finds its bit already set.
    const unsigned bit = 1u << static_cast<unsigned>(entry->option);
    if ((given & bit) != 0) fail(std::string(key) + "= given twice");
    given |= bit;
    switch (entry->option) {
      case Option::fill:
        range.fill = byte(key, value);
        break;
      case Option::image:
        range.image = file_name(key, value);
        break;
      case Option::and_mask:
        range.and_mask = byte(key, value);
        break;
      case Option::or_mask:
        range.or_mask = byte(key, value);
        break;
      case Option::model:
        range.model = byte(key, value);
        break;
      case Option::of:
        range.target = address(value);
        break;
      case Option::file:
        range.file = file_name(key, value);
        break;
      case Option::offset:
        range.offset = file_offset(value, range.size());
        break;
    }
  }

  std::uint64_t file_offset(std::string_view text, std::uint32_t size) const {
    // The range's last byte must still have a file position (a signed 64-bit number).
    const auto largest =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - (size - 1);
    // For a range of 10000 hex bytes the largest offset is 7FFFFFFFFFFF0000, which puts the last
    // byte exactly at the largest signed position.
    const auto value = parse_hex(text, largest);
    if (!value) fail("offset= takes a hexadecimal file position, not " + quoted(text));
    return *value;
  }

  // Asks which options were written rather than what the fields hold, because a written value can
  // equal the default: of=0 leaves target as it was, and so does model=FC with model. Options
  // foreign to the kind never get this far, so model= here implies a rom.
  void check_options(const RangeDeclaration& range, unsigned given) const {
    const auto has = [given](Option option) {
      return (given & (1u << static_cast<unsigned>(option))) != 0;
    };
    if (range.kind == RangeKind::mirror && !has(Option::of)) fail("mirror needs of=ADDRESS");
    if (range.kind == RangeKind::shared && !has(Option::file)) fail("shared needs file=PATH");
    if (has(Option::fill) && has(Option::image)) fail("fill= and image= exclude each other");
    if (has(Option::model) && (has(Option::fill) || has(Option::image))) {
      fail("model= sets a byte of generated contents; it does not go with fill= or image=");
    }
    if (range.kind == RangeKind::rom && has(Option::file) &&
        (has(Option::fill) || has(Option::image) || has(Option::model))) {
      fail("file= makes a ROM of a file's current bytes; it does not go with fill=, image= or "
           "model=");
    }
    if (range.kind == RangeKind::rom && has(Option::offset) && !has(Option::file)) {
      fail("offset= is a place in the file of file=, which this rom line does not name");
    }
  }

  // In line order, so that the first line at fault is named.
  void check_reach() const {
    const std::uint32_t last = last_reachable_address(description_.a20);
    const std::string beyond = " lies beyond " + address_text(last) +
                               ", the last address reachable with a20 " +
                               (description_.a20 ? "on" : "off");
    for (const RangeDeclaration& range : description_.ranges) {
      // Once this has passed, the range ends inside the reachable space, so its size cannot have
      // wrapped to 0 in the sum below.
      if (range.last > last) fail_at(range.line, range_text(range.first, range.last) + beyond);
      // Added in 64 bits: a target of FFFFFFFF with a size of 2 ends at 100000000, where 32 bits
      // would wrap to 0 and pass. For other kinds the sum is computed but not looked at.
      const std::uint64_t target_last = std::uint64_t{range.target} + range.size() - 1;
      if (range.kind == RangeKind::mirror && target_last > last) {
        fail_at(range.line,
                "the mirror's target " + range_text(range.target, target_last) + beyond);
      }
    }
  }

  // The ranges are sorted by address and lie inside the reachable space.
  void check_overlaps() const {
    const auto& ranges = description_.ranges;
    for (std::size_t i = 1; i < ranges.size(); ++i) {
      // Comparing neighbours is enough. When each range starts after the end of the one before it,
      // no two ranges further apart can meet either.
      if (ranges[i].first > ranges[i - 1].last) continue;
      // The fault is reported at whichever range was declared later, although the sort may have
      // put it first.
      const bool later = ranges[i].line > ranges[i - 1].line;
      const RangeDeclaration& at = later ? ranges[i] : ranges[i - 1];
      const RangeDeclaration& other = later ? ranges[i - 1] : ranges[i];
      fail_at(at.line, range_text(at.first, at.last) + " overlaps " +
                           range_text(other.first, other.last) + " on line " +
                           std::to_string(other.line));
    }
  }

  // The ranges are sorted by address, lie inside the reachable space and do not overlap.
  void check_mirrors() const {
    const auto& ranges = description_.ranges;
    // Counts the ranges that hold something of their own, and then each of them again for every
    // mirror that reaches it. Two ram ranges and a mirror across both make 2 + 2 = 4.
    std::size_t pieces = 0;
    for (const RangeDeclaration& range : ranges) {
      if (range.kind != RangeKind::mirror && range.kind != RangeKind::nothing) ++pieces;
    }
    for (const RangeDeclaration& mirror : ranges) {
      if (mirror.kind != RangeKind::mirror) continue;
      // Cannot wrap, because check_reach has already held the mirror's target to the reachable
      // space.
      const std::uint32_t target_last = mirror.target + (mirror.size() - 1);
      // Finds the first range that ends at or after the target. The search is valid because sorted
      // ranges that do not overlap have ascending ends too. With 0-9FFFF and B0000-BFFFF, a target
      // of A8000 skips the first and lands on the second, which counts only if it starts by
      // target_last.
      auto reached = std::lower_bound(ranges.begin(), ranges.end(), mirror.target,
                                      [](const RangeDeclaration& range, std::uint32_t address) {
                                        return range.last < address;
                                      });
      for (; reached != ranges.end() && reached->first <= target_last; ++reached) {
        // Also catches a mirror whose target touches its own range, since it meets itself in the
        // list.
        if (reached->kind == RangeKind::mirror) {
          fail_at(mirror.line, "mirror of a mirror: its target " +
                                   range_text(mirror.target, target_last) + " reaches " +
                                   (&*reached == &mirror
                                        ? std::string("this mirror itself")
                                        : "the mirror on line " + std::to_string(reached->line)));
        }
        // A range reached only in part counts as a whole one; gaps between ranges count nothing.
        if (reached->kind != RangeKind::nothing) ++pieces;
      }
      // Tested after each mirror, so the scan stops at the one that takes the total over the
      // bound, the mirrors being visited in address order.
      if (pieces > k_max_machine_ranges) {
        fail_at(mirror.line, "too many ranges: a machine holds at most " +
                                 std::to_string(k_max_machine_ranges) +
                                 ", counting each range a mirror reaches");
      }
    }
  }

  MachineDescription description_;
  // The number of the line being parsed, 0 before the first. The bound on the text's size keeps it
  // well inside an int.
  int line_ = 0;
  int name_line_ = 0;
  int a20_line_ = 0;
};

}  // namespace

MachineDescription parse_machine_text(std::string_view text, std::string_view file_name,
                                      const std::filesystem::path& folder) {
  // The bound keeps the line count, and the work, small.
  if (text.size() > k_max_machine_text_bytes) {
    // Names the file alone, as the fault belongs to no single line.
    throw MachineError(std::string(file_name) + ": a machine file holds at most " +
                       std::to_string(k_max_machine_text_bytes) + " bytes");
  }
  constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";
  if (text.starts_with(k_byte_order_mark)) text.remove_prefix(k_byte_order_mark.size());
  MachineParser parser(file_name, folder);
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    parser.parse_line(text.substr(0, end));
    // Steps over the newline too, but not past the end when the last line has none: for "ab" end
    // is 2, and min(3, 2) removes 2. A newline at the very end starts no further line.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return std::move(parser).finish();
}

MachineDescription read_machine_file(const std::filesystem::path& path) {
  const std::string file_name = path.string();
  // Reads errno when it is called, so nothing that could change errno may come between the failing
  // call and this one.
  const auto cannot_read = [&file_name] {
    return MachineError(file_name + ": cannot read the machine file: " + std::strerror(errno));
  };
  const UniqueFd fd(::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) throw cannot_read();
  // One byte more than a machine text may hold tells one that is too long, whatever the kind
  // of file (a device such as /dev/zero never ends).
  std::vector<std::uint8_t> bytes(k_max_machine_text_bytes + 1);
  const ssize_t size = read_fully(fd.get(), bytes);
  if (size < 0) throw cannot_read();
  // A view into `bytes`, which outlives the parse; the description keeps its own strings. A file
  // that filled even the additional byte is refused by the size bound in parse_machine_text.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<std::size_t>(size));
  return parse_machine_text(text, file_name, path.parent_path());
}
