#pragma once
#include <cstdint>
#include <source_location>

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
/// clang 14 lacks the builtin that libstdc++ 12 builds std::source_location on; its
/// __builtin_FILE and __builtin_LINE, as default arguments, name the caller just the same.
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint_least32_t line = __builtin_LINE()) noexcept {
    SourceLocation where;
    where.file_ = file;
    where.line_ = line;
    return where;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }

 private:
  const char* file_ = "";
  std::uint_least32_t line_ = 0;
};
#endif

/// The program's own statement in progress, named in a failure report. Facilities take it as a
/// last parameter defaulted to SourceLocation::current(), so that it records the caller's
/// statement, and hand it down to whatever they call.
class CallSite {
 public:
  // Implicit on purpose: `CallSite site = SourceLocation::current()` is the idiom.
  CallSite(SourceLocation where = SourceLocation::current()) noexcept : where_(where) {}

  /// A 16-bit hash of the source file's name (without its folders): the same in every build.
  std::uint16_t segment() const noexcept;
  /// The statement's line number.
  std::uint16_t offset() const noexcept { return static_cast<std::uint16_t>(where_.line()); }

 private:
  SourceLocation where_;
};
