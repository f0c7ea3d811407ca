/*
 * Turns the values of the environment variables into an ordered list of directories, then searches
 * that list for a file that parses. Neither step keeps state or reads the environment itself. A
 * candidate that is missing, too large or malformed just moves the search on to the next path.
 */
#include "platform/terminal/terminfo_database.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/encoding/hex_digits.h"

namespace {

// The first one also stands in for an empty $TERMINFO_DIRS element, so the order matters twice.
constexpr const char* k_system_directories[] = {"/etc/terminfo", "/lib/terminfo",
                                                "/usr/share/terminfo"};
// A compiled description holds at most 32768 bytes; anything much larger is something else.
constexpr std::size_t k_largest_entry = 65536;

/// The bytes of the regular file at `path`, or nothing when it is none or too large.
std::optional<std::string> read_entry_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  // One byte over the limit, so that a file of exactly 65536 bytes passes and a longer one shows
  // itself.
  std::string bytes(k_largest_entry + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A short read sets only eofbit and failbit, which is the normal case here; gcount() then gives
  // the real length.
  if (file.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (bytes.size() > k_largest_entry) return std::nullopt;
  return bytes;
}

}  // namespace

std::vector<std::string> terminfo_directories(const char* terminfo, const char* home,
                                              const char* terminfo_dirs) {
  if (terminfo && *terminfo) return {terminfo};
  std::vector<std::string> directories;
  if (home && *home) directories.push_back(std::string(home) + "/.terminfo");
  if (terminfo_dirs) {
    std::string_view list = terminfo_dirs;
    // "/a::/b" gives /a, /etc/terminfo, /b; a set but empty value gives /etc/terminfo once.
    while (true) {
      const std::size_t colon = list.find(':');
      const std::string_view directory = list.substr(0, colon);
      directories.emplace_back(directory.empty() ? std::string_view(k_system_directories[0]) : directory);
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  directories.insert(directories.end(), std::begin(k_system_directories), std::end(k_system_directories));
  return directories;
}

std::optional<TerminfoEntry> find_terminfo_entry(std::string_view name,
                                                 const std::vector<std::string>& directories) {
  // The empty name must go first: front() below needs a character.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
    return std::nullopt;
  // An entry is filed under its first letter, or under that letter's code in two lower-case
  // hexadecimal digits.
  const HexDigits hex_initial(static_cast<unsigned char>(name.front()), 2, LetterCase::lower);
  for (const std::string& directory : directories) {
    // For "xterm" this tries x/xterm, then 78/xterm, before the next directory.
    for (const std::string_view initial : {name.substr(0, 1), hex_initial.view()}) {
      const std::filesystem::path path = std::filesystem::path(directory) / initial / name;
      if (const auto bytes = read_entry_file(path))
        if (auto entry = TerminfoEntry::parse(*bytes)) return entry;
    }
  }
  return std::nullopt;
}
