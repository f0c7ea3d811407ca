// The terminfo reader, checked against ncurses' own tools (infocmp, tic and tput, which every
// Debian system has) on every installed description and on fixtures compiled for the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminfo_database.h"
#include "platform/terminal/terminfo_entry.h"
#include "platform/terminal/terminfo_parameters.h"
#include "support/described_sequences.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Runs one terminal description through each stage the program uses: the compiled bytes are parsed
// into an entry, an entry is looked up by name along a list of directories, its strings are
// expanded with parameters, and the result is turned into terminal capabilities or a message
// saying what is missing. For parsing and expansion the expected values come from running infocmp
// and tput at test time, so those tests follow whatever descriptions the machine has. Lookup,
// directory order and messages are compared with literals. Fixtures are written as terminfo source
// and compiled into temporary folders, which are then searched instead of, or ahead of, other
// folders.
const std::vector<std::string> k_system_directories = {"/etc/terminfo", "/lib/terminfo",
                                                       "/usr/share/terminfo"};

// A file that cannot be opened gives an empty string, not an error, so callers check the size or
// the parse result.
std::string file_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

/// Every compiled description in the system directories.
std::vector<fs::path> installed_descriptions() {
  // Descriptions sit two levels down, as in x/xterm-256color, so files lying directly in a system
  // directory are passed over. The error code lets a directory that does not exist count as empty
  // instead of throwing.
  std::vector<fs::path> files;
  for (const std::string& directory : k_system_directories) {
    std::error_code error;
    for (const auto& initial : fs::directory_iterator(directory, error))
      if (initial.is_directory())
        for (const auto& file : fs::directory_iterator(initial.path()))
          if (file.is_regular_file()) files.push_back(file.path());
  }
  return files;
}

/// What infocmp reads from a description file: its flags, numbers and strings by name, and
/// which of them are extended ones.
struct InfocmpReading {
  std::set<std::string> flags;
  std::map<std::string, int> numbers;
  // Values are held as the real bytes, after infocmp_value_bytes has undone infocmp's notation, so
  // they compare directly with what the entry returns.
  std::map<std::string, std::string> strings;
  // Names only. Each one is also in one of the three containers above, which tells its kind.
  std::set<std::string> extended;
};

// Maps each capability's name to its whole text, such as "colors" to "colors#0x100". infocmp wants
// the database root and the terminal name separately, so the path is split: the root is two levels
// above the file. The -1 option puts each capability on a line of its own, which the line-by-line
// reading relies on.
std::map<std::string, std::string> infocmp_lines(const fs::path& file, const std::string& options) {
  std::map<std::string, std::string> lines;
  std::istringstream out(command_output("infocmp -1 -q " + options + " -A " +
                                        file.parent_path().parent_path().string() + " " +
                                        file.filename().string() + " 2>/dev/null"));
  for (std::string line; std::getline(out, line);) {
    // Capability lines begin with a tab and end with a comma, which leaves out the header with the
    // terminal's names. Lines with an @ are dropped too, as infocmp writes a cancelled capability
    // as name@.
    if (line.empty() || line[0] != '\t' || line.back() != ',' || line.find('@') != std::string::npos) continue;
    line = line.substr(1, line.size() - 2);
    // The key ends at the first = or #, whichever comes sooner. A flag has neither, so the search
    // gives npos and the whole line is the key.
    lines[line.substr(0, line.find_first_of("=#"))] = line;
  }
  return lines;
}

// Runs infocmp twice, without and with -x, and takes as extended the names that appear only in the
// second run.
InfocmpReading infocmp_reading(const fs::path& file) {
  InfocmpReading reading;
  const auto standard = infocmp_lines(file, "");
  for (const auto& [name, line] : infocmp_lines(file, "-x")) {
    // -x adds the extended capabilities, and the obsolete termcap ones (OTbs) of the standard
    // part, which the program does not read.
    if (!standard.contains(name) && !name.starts_with("OT")) reading.extended.insert(name);
    // The = is looked for before the #, because a string's value may itself contain a #. Numbers
    // are converted with base 0 since infocmp may print them in decimal or hexadecimal: both 256
    // and 0x100 give 256.
    if (line.find('=') != std::string::npos)
      reading.strings[name] = infocmp_value_bytes(line.substr(line.find('=') + 1));
    else if (line.find('#') != std::string::npos)
      reading.numbers[name] = static_cast<int>(std::stol(line.substr(line.find('#') + 1), nullptr, 0));
    else
      reading.flags.insert(name);
  }
  return reading;
}

TEST(TerminfoEntry, ReadsWhatInfocmpReadsFromEveryInstalledDescription) {
  const std::vector<fs::path> files = installed_descriptions();
  ASSERT_GE(files.size(), 10u) << "ncurses-base puts descriptions in /lib/terminfo";
  // The standard capabilities the program reads.
  const std::vector<std::string> flags = {"am", "xenl"};
  const std::vector<std::string> numbers = {"colors"};
  const std::vector<std::string> strings = {
      "cr",   "csr",  "clear", "hpa", "cup", "civis", "cub1", "cnorm", "cvvis", "blink", "bold",
      "sgr0", "cud",  "cub",   "cuf", "cuu", "ind",   "smam", "rmam",  "setaf", "setab"};
  int with_extended = 0;
  for (const fs::path& file : files) {
    // The file's bytes are a temporary that is gone after this statement, so the checks below also
    // need the entry to stand without them.
    const auto entry = TerminfoEntry::parse(file_bytes(file));
    ASSERT_TRUE(entry) << file;
    const InfocmpReading infocmp = infocmp_reading(file);
    // A failed infocmp run would otherwise look like a description with no capabilities, and the
    // mismatches would be blamed on the parser.
    ASSERT_FALSE(infocmp.strings.empty()) << "infocmp read nothing from " << file;
    // Copied afresh for each file, because the extended names added below differ from one
    // description to the next.
    std::vector<std::string> all_flags = flags, all_numbers = numbers, all_strings = strings;
    for (const std::string& name : infocmp.extended) {
      if (infocmp.strings.contains(name)) all_strings.push_back(name);
      else if (infocmp.numbers.contains(name)) all_numbers.push_back(name);
      else all_flags.push_back(name);
    }
    with_extended += !infocmp.extended.empty();
    for (const std::string& name : all_flags)
      EXPECT_EQ(infocmp.flags.contains(name), entry->flag(name)) << file << " " << name;
    // Absent capabilities are checked as well as present ones: a missing number must read as -1,
    // and a missing string, below, as empty.
    for (const std::string& name : all_numbers)
      EXPECT_EQ(infocmp.numbers.contains(name) ? infocmp.numbers.at(name) : -1, entry->number(name))
          << file << " " << name;
    for (const std::string& name : all_strings)
      EXPECT_EQ(infocmp.strings.contains(name) ? infocmp.strings.at(name) : "", entry->text(name))
          << file << " " << name;
  }
  EXPECT_GE(with_extended, 5) << "descriptions with extended capabilities were read too";
}

TEST(TerminfoEntry, RefusesWhatIsNoCompiledDescription) {
  const std::string bytes = file_bytes("/lib/terminfo/x/xterm-256color");
  // Makes sure that the cuts below 600 bytes really do shorten the description.
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_FALSE(TerminfoEntry::parse(""));
  EXPECT_FALSE(TerminfoEntry::parse("# a terminfo source file, not a compiled one\n"));
  std::string bad_magic = bytes;
  // Only the first byte changes, so a refusal here can come from nothing but that byte.
  bad_magic[0] = 0x1B;
  EXPECT_FALSE(TerminfoEntry::parse(bad_magic));
  // Cut anywhere, the description is refused or read without reading past its end (the
  // sanitizer build checks that); cut inside the standard part, it is refused.
  int read_whole = 0;
  // Stops one byte short of the full size, so every prefix is tried but never the whole
  // description.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const auto entry = TerminfoEntry::parse(std::string_view(bytes).substr(0, size));
    if (size < 600) {
      EXPECT_FALSE(entry) << size;
    }
    read_whole += entry && !entry->text("Ss").empty();
  }
  EXPECT_EQ(0, read_whole) << "a cut description kept its extended capabilities";
  // The control for the count above: the uncut description does have Ss, so its absence from the
  // cut ones means something.
  EXPECT_FALSE(TerminfoEntry::parse(bytes)->text("Ss").empty());
}

/// A description compiled by tic from `source` into `folder`.
void compile(const TempFolder& folder, const std::string& source) {
  const fs::path file = folder.path() / "source.ti";
  // The stream is a temporary, closed at the end of this statement, so the source is fully on disk
  // before tic reads it.
  std::ofstream(file) << source;
  // Success is judged by silence: errors are merged into the output, one harmless warning is
  // filtered out, and anything left fails the check. The -x keeps capabilities with names of their
  // own, such as the Xnum fixtures. A failure here returns only from this helper, so the tests
  // check the entry they look up afterwards.
  ASSERT_EQ("", command_output("tic -x -o " + folder.path().string() + " " + file.string() +
                               " 2>&1 | grep -v 'older tic versions'"));
}

/// `capability` expanded with up to nine parameters.
std::string expanded(std::string_view capability, const std::vector<int>& p) {
  // Parameters not given count as 0, so {26, 7} is passed on as 26, 7 and seven zeros.
  const auto at = [&p](std::size_t i) { return i < p.size() ? p[i] : 0; };
  std::string out;
  expand_capability(capability, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)}, out);
  return out;
}

/// What `tput` prints for the capability `name` with `parameters`, the description of
/// `terminal` taken from `terminfo` (or from where tput looks when it is empty).
std::string tput(const std::string& terminfo, const std::string& terminal, const std::string& name,
                 const std::vector<int>& parameters) {
  std::string command = terminfo.empty() ? "" : "TERMINFO=" + terminfo + " ";
  command += "tput -T " + terminal + " " + name;
  for (int p : parameters) {
    command += ' ';
    command += std::to_string(p);
  }
  return command_output(command);
}

TEST(ExpandCapability, PutsParametersInAsTputDoes) {
  struct Case {
    const char* name;
    const char* value;  // in terminfo source
    std::vector<int> parameters;
  };
  // The expected text comes from tput, but some cases are easy to follow by hand. Xchar with 33
  // and 7 gives 33+32=65 and 7+33=40, so "A(". Xinc raises both parameters by one, so 4 and 9 end
  // as "5;10H". Xvars stores 5 and 12 and subtracts in the order fetched, 12-5=7. The three Xelif
  // cases take the branches big, two and small in turn, and Xnest2 gives "<one>". Xsgr sets
  // parameters 4 and 6 and gives "\E(B\E[0;1;5m".
  const Case cases[] = {
      {"Xnum", "[%p1%d|%p1%2d|%p2%02d|%p1%x|%p1%X|%p1%o|%p1%:-4d|%p1%#x|%p1%3.2d]", {26, 7}},
      {"Xchar", "%p1%{32}%+%c%p2%'!'%+%c", {33, 7}},
      {"Xarith", "%p1%p2%*%d;%p1%p2%/%d;%p1%p2%m%d;%p1%p2%-%d;%p1%p2%&%d;%p1%p2%|%d;%p1%p2%^%d",
       {26, 7}},
      {"Xzero", "%p1%p2%/%d;%p1%p2%m%d", {26, 0}},
      {"Xlogic", "%p1%!%d;%p1%~%d;%p1%p2%=%d;%p1%p2%<%d;%p1%p2%>%d;%p1%p2%A%d;%p1%p2%O%d", {0, 7}},
      {"Xlogic2", "%p1%!%d;%p1%p2%A%d;%p1%p2%O%d", {3, 0}},
      {"Xinc", "\\E[%i%p1%d;%p2%dH", {4, 9}},
      {"Xvars", "%p1%Pa%p2%PZ%gZ%ga%-%d", {5, 12}},
      {"Xelif", "%?%p1%{5}%>%tbig%e%p1%{2}%=%ttwo%esmall%;", {7}},
      {"Xelif2", "%?%p1%{5}%>%tbig%e%p1%{2}%=%ttwo%esmall%;", {2}},
      {"Xelif3", "%?%p1%{5}%>%tbig%e%p1%{2}%=%ttwo%esmall%;", {0}},
      {"Xnest", "<%?%p1%t%?%p2%tboth%eone%;%eno%;>", {1, 1}},
      {"Xnest2", "<%?%p1%t%?%p2%tboth%eone%;%eno%;>", {1, 0}},
      {"Xnest3", "<%?%p1%t%?%p2%tboth%eone%;%eno%;>", {0, 1}},
      {"Xlen", "%p1%l%d %p1%s %%", {12345}},
      {"Xnine", "%p9%d%p8%d%p1%d", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // The sgr of xterm-256color and of linux, the most tangled strings there are.
      {"Xsgr",
       "%?%p9%t\\E(0%e\\E(B%;\\E[0%?%p6%t;1%;%?%p5%t;2%;%?%p2%t;4%;%?%p1%p3%|%t;7%;%?%p4%t;5%;%?%p7%t;8%;m",
       {0, 0, 0, 1, 0, 1, 0, 0, 0}},
      {"Xsgr2",
       "\\E[0;10%?%p1%t;7%;%?%p2%t;4%;%?%p3%t;7%;%?%p4%t;5%;%?%p5%t;2%;%?%p6%t;1%;m%?%p9%t\\016%e\\017%;",
       {1, 1, 0, 0, 0, 0, 0, 0, 1}},
  };
  std::string source = "fixture|a description of parameter codes,\n";
  // All cases become capabilities of a single description, so tic runs once. A comma ends a
  // capability in terminfo source, so the values must not contain a bare one.
  for (const Case& c : cases) source += std::string("\t") + c.name + "=" + c.value + ",\n";
  const TempFolder folder("cellmap-terminfo");
  compile(folder, source);
  // Only the temporary folder is searched, so no installed description can stand in for the
  // fixture.
  const auto entry = find_terminfo_entry("fixture", {folder.path().string()});
  ASSERT_TRUE(entry);
  for (const Case& c : cases)
    EXPECT_EQ(tput(folder.path().string(), "fixture", c.name, c.parameters),
              expanded(entry->text(c.name), c.parameters))
        << c.name << " = " << c.value;
}

TEST(ExpandCapability, ExpandsTheInstalledDescriptionsAsTputDoes) {
  struct Case {
    const char* terminal;
    const char* capability;
    std::vector<int> parameters;
  };
  // The setaf colours 1, 9 and 200 lie below 8, from 8 to 15, and above 15, ranges for which
  // xterm-256color's string has separate branches.
  const Case cases[] = {
      {"xterm-256color", "cup", {4, 9}},    {"xterm-256color", "csr", {0, 23}},
      {"xterm-256color", "setaf", {1}},     {"xterm-256color", "setaf", {9}},
      {"xterm-256color", "setaf", {200}},   {"xterm-256color", "setab", {12}},
      {"xterm-256color", "hpa", {79}},      {"xterm-256color", "cuu", {3}},
      {"linux", "setaf", {5}},              {"tmux-256color", "Ss", {3}},
      {"rxvt-unicode", "setaf", {12}},      {"screen", "cup", {23, 0}},
  };
  for (const Case& c : cases) {
    const auto entry = find_terminfo_entry(c.terminal, k_system_directories);
    ASSERT_TRUE(entry) << c.terminal;
    // The empty first argument leaves TERMINFO out of the command, so tput finds the installed
    // description by its own search.
    EXPECT_EQ(tput("", c.terminal, c.capability, c.parameters), expanded(entry->text(c.capability), c.parameters))
        << c.terminal << " " << c.capability;
  }
}

TEST(TerminfoDirectories, FollowTheEnvironmentAsTerminfoSays) {
  struct Case {
    const char* terminfo;
    const char* home;
    const char* terminfo_dirs;
    std::vector<std::string> directories;
  };
  const std::vector<std::string> system = k_system_directories;
  const auto then_system = [&system](std::vector<std::string> first) {
    first.insert(first.end(), system.begin(), system.end());
    return first;
  };
  // A set TERMINFO shuts out every other source, while an empty one counts as unset. In the last
  // case ":/a::" splits at its three colons into four entries, "", "/a", "" and "". Each empty one
  // becomes /etc/terminfo in its place, repeats included, and the system directories still follow.
  const Case cases[] = {
      {"/opt/terms", "/home/u", "/a:/b", {"/opt/terms"}},  // TERMINFO alone
      {nullptr, "/home/u", nullptr, then_system({"/home/u/.terminfo"})},
      {"", nullptr, nullptr, system},
      {nullptr, nullptr, "/a:/b", then_system({"/a", "/b"})},
      // An empty entry of TERMINFO_DIRS is the system directory.
      {nullptr, nullptr, ":/a::", then_system({"/etc/terminfo", "/a", "/etc/terminfo", "/etc/terminfo"})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.directories, terminfo_directories(c.terminfo, c.home, c.terminfo_dirs))
        << (c.terminfo ? c.terminfo : "-") << " " << (c.home ? c.home : "-") << " "
        << (c.terminfo_dirs ? c.terminfo_dirs : "-");
}

TEST(FindTerminfoEntry, TakesTheFirstDirectoryThatHoldsTheName) {
  const TempFolder first("cellmap-terminfo");
  const TempFolder second("cellmap-terminfo");
  compile(second, "probe|the second,\n\tcup=\\E[%i%p1%d;%p2%dH,\n");
  // The first holds a file of that name that is no description, and the name under the
  // hexadecimal form of its initial.
  fs::create_directories(first.path() / "p");
  std::ofstream(first.path() / "p" / "probe") << "not a description";
  const std::vector<std::string> both = {first.path().string(), second.path().string()};
  ASSERT_TRUE(find_terminfo_entry("probe", both));
  EXPECT_EQ("probe|the second", find_terminfo_entry("probe", both)->names());

  // tic files the description under h. Moving it to 68, the hexadecimal code of 'h', leaves that
  // as the only place where it can be found.
  compile(first, "hexed|the first,\n\tcup=\\E[%p1%d;%p2%dH,\n");
  fs::create_directories(first.path() / "68");
  fs::rename(first.path() / "h" / "hexed", first.path() / "68" / "hexed");
  ASSERT_TRUE(find_terminfo_entry("hexed", both));
  EXPECT_EQ("hexed|the first", find_terminfo_entry("hexed", both)->names());

  EXPECT_FALSE(find_terminfo_entry("absent", both));
  // A name is no path: nothing outside the directories is read.
  EXPECT_FALSE(find_terminfo_entry("../" + second.path().filename().string() + "/p/probe", both));
  for (const char* name : {"", ".", "..", "p/probe"}) EXPECT_FALSE(find_terminfo_entry(name, both)) << name;
}

TEST(TerminalCapabilities, TellWhatATerminalLacksToBeDriven) {
  struct Case {
    const char* terminal;
    const char* lacks;
  };
  // The text is compared whole, so these strings fix the wording and the order of the parts. An
  // empty one means that nothing is lacking.
  const Case cases[] = {
      {"dumb", "no cursor addressing (cup) and no scroll region (csr)"},
      {"ansi", "no scroll region (csr)"},
      {"xterm-256color", ""},
      {"screen", ""},  // autowrap that cannot be turned off, but waits (xenl)
      {"linux", ""},
  };
  for (const Case& c : cases) {
    const auto entry = find_terminfo_entry(c.terminal, k_system_directories);
    ASSERT_TRUE(entry) << c.terminal;
    EXPECT_EQ(c.lacks, TerminalCapabilities::from(*entry).missing()) << c.terminal;
  }
  const TempFolder folder("cellmap-terminfo");
  // Has cup and csr, so neither of those is reported. It declares am with neither xenl nor rmam,
  // which leaves the last column as the only complaint.
  compile(folder, "wraps|wraps at once,\n\tam,\n\tcup=\\E[%i%p1%d;%p2%dH,\n\tcsr=\\E[%i%p1%d;%p2%dr,\n");
  const auto wraps = find_terminfo_entry("wraps", {folder.path().string()});
  ASSERT_TRUE(wraps);
  EXPECT_EQ("no way to write the last column (rmam or xenl)", TerminalCapabilities::from(*wraps).missing());
}

TEST(TerminalCapabilities, LeaveThePaddingOut) {
  const auto vt100 = find_terminfo_entry("vt100", k_system_directories);
  ASSERT_TRUE(vt100);
  // Confirms that the installed description still carries a padding mark, without which the
  // comparisons below would prove nothing.
  ASSERT_NE(std::string_view::npos, vt100->text("cup").find("$<"));
  const TerminalCapabilities capabilities = TerminalCapabilities::from(*vt100);
  // Only the padding goes: the parameter codes stay unexpanded, to be filled in for each cursor
  // move.
  EXPECT_EQ("\x1b[%i%p1%d;%p2%dH", capabilities.cursor_address);
  EXPECT_EQ("\x1b[m\x0f", capabilities.plain);
}

/// Sets an environment variable for the life of the object, then puts the old value back.
class EnvironmentSetting {
 public:
  // A null value removes the variable for the object's life.
  EnvironmentSetting(const char* name, const char* value) : name_(name) {
    // Copied into a string because the memory getenv points to may change once the variable is set
    // again.
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvironmentSetting() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  // Empty when the variable was not set before, which differs from set to an empty string: the
  // destructor then unsets it.
  std::optional<std::string> old_;
};

TEST(LoadTerminalCapabilities, NamesTermAndWhatIsMissing) {
  // These three settings keep the result independent of who runs the test: no TERMINFO or
  // TERMINFO_DIRS redirects the search, and HOME points where no personal descriptions exist.
  const EnvironmentSetting terminfo("TERMINFO", nullptr);
  const EnvironmentSetting terminfo_dirs("TERMINFO_DIRS", nullptr);
  const EnvironmentSetting home("HOME", "/nonexistent");
  struct Case {
    const char* term;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "TERM is not set, so the terminal's cursor addressing (cup) and scroll region (csr) are unknown"},
      {"", "TERM is not set, so the terminal's cursor addressing (cup) and scroll region (csr) are unknown"},
      {"no-such-terminal",
       "TERM=no-such-terminal has no terminfo description, so the terminal's cursor addressing (cup) "
       "and scroll region (csr) are unknown"},
      {"dumb", "TERM=dumb describes a terminal with no cursor addressing (cup) and no scroll region (csr), "
               "which the screen needs"},
  };
  for (const Case& c : cases) {
    try {
      load_terminal_capabilities(c.term);
      // Reached only when nothing was thrown. It records the failure without leaving the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "no error for TERM " << (c.term ? c.term : "unset");
    } catch (const TerminalUnusable& error) {
      EXPECT_EQ(c.message, std::string(error.what()));
    }
  }
  // The counterpart to the failures above: a terminal with all that is needed loads without
  // throwing.
  EXPECT_EQ("\x1b[?25l", load_terminal_capabilities("xterm-256color").hide_cursor);
}

}  // namespace
