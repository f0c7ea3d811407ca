// The README and the manual page tell the same story where a user looks things up: the same
// machine-file declarations (and the program accepts them), the same exit statuses, the same
// environment settings and options as --help, and the packages that the test set-up installs.
// The README's examples of what the program prints are what it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine/machine_file.h"
#include "support/process_runner.h"
#include "support/temp_folder.h"

namespace {

// Reduces README.md and docs/cellmap.1, read from the source tree, to lists or sets of strings
// that the tests compare with each other, with the output of the built program or with the
// machine-file parser. Declarations and exit statuses are lists, so their order must agree too;
// options and settings are sets, so only the names count. The helpers depend on the exact layout
// of the documents: heading text, indents of four blanks, table bars and manual macros. Layout
// they do not recognise gives an empty result, not an error, so the tests first check that
// something was found, since two empty results would compare equal.
const std::filesystem::path k_source = CELLMAP_SOURCE_DIR;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The lines after the first one equal to `heading`, up to the next line that starts with
/// `next_heading`.
std::vector<std::string> section(const std::string& text, const std::string& heading,
                                 const std::string& next_heading) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : lines_of(text)) {
    // The end is tested before the push and the heading after it, so neither heading line is in
    // the result. A "### " line does not start with "## " and stays inside; a section without a
    // next heading runs to the end of the text.
    if (inside && line.starts_with(next_heading)) break;
    if (inside) lines.push_back(line);
    if (line == heading) inside = true;
  }
  return lines;
}

/// A declaration without its comment, its words separated by one blank.
std::string declaration(const std::string& line) {
  // Without a '#', find() gives npos and the whole line is kept. "ram  A0000-AFFFF  # video"
  // becomes "ram A0000-AFFFF"; a line that is only a comment becomes an empty string.
  std::istringstream words(line.substr(0, line.find('#')));
  std::string result;
  for (std::string word; words >> word;) result += (result.empty() ? "" : " ") + word;
  return result;
}

std::vector<std::string> readme_declarations(const std::string& readme) {
  std::vector<std::string> declarations;
  for (const std::string& line : section(readme, "## Machine files", "## ")) {
    // Prose ahead of the example is skipped because nothing has been collected yet; after that,
    // the first line without the indent ends the list. Only the section's first indented block
    // counts, and a bare empty line inside it would cut it short.
    if (!line.starts_with("    ") && !declarations.empty()) break;
    if (line.starts_with("    ")) declarations.push_back(declaration(line));
  }
  return declarations;
}

// Takes the lines between .RS and .RE; the order of the three tests keeps both macros out. Escapes
// are not undone here, so a range written with \- would differ from the README's.
std::vector<std::string> manual_declarations(const std::string& manual) {
  std::vector<std::string> declarations;
  bool inside = false;
  for (const std::string& line : section(manual, ".SH MACHINES", ".SH ")) {
    if (line == ".RE") break;
    if (inside) declarations.push_back(declaration(line));
    if (line == ".RS") inside = true;
  }
  return declarations;
}

// The table's header row serves as the section heading, so it must match to the letter. A row "| 2
// | usage |" has its first " |" at index 3, and substr(2, 1) gives "2".
std::vector<std::string> readme_exit_statuses(const std::string& readme) {
  std::vector<std::string> statuses;
  for (const std::string& line : section(readme, "| exit status | meaning |", "## ")) {
    if (!line.starts_with("| ") || line.starts_with("| ---")) continue;
    statuses.push_back(line.substr(2, line.find(" |") - 2));
  }
  return statuses;
}

// Each status is a .TP line followed directly by a ".B " line, whose first three characters are
// dropped. Testing i + 1 < size() also covers an empty section, where size() - 1 would wrap
// around.
std::vector<std::string> manual_exit_statuses(const std::string& manual) {
  std::vector<std::string> statuses;
  const std::vector<std::string> lines = section(manual, ".SH EXIT STATUS", ".SH ");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == ".TP" && lines[i + 1].starts_with(".B "))
      statuses.push_back(lines[i + 1].substr(3));
  return statuses;
}

// The match is greedy, so CELLMAP_LPT1_TIMEOUT counts as one name and does not also yield
// CELLMAP_LPT1.
std::set<std::string> settings_named(const std::string& text) {
  static const std::regex setting("CELLMAP_[A-Z0-9_]+");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), setting), end; it != end; ++it)
    names.insert(it->str());
  return names;
}

/// The long options a text names; in the manual page a dash is written \-.
std::set<std::string> long_options_named(std::string text) {
  // Dropping the backslash turns \-\-map into --map before the search; the text is taken by value
  // because it is edited here.
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
  // A name must end in a letter, so "--printer-timeout=30" yields --printer-timeout, and a dash
  // that trails a name is left off.
  static const std::regex option("--[a-z][a-z-]*[a-z]");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
    names.insert(it->str());
  return names;
}

/// An example of the README: a line "    $ cellmap ARGUMENTS" and the indented lines below it,
/// what the program prints.
struct ShownRun {
  std::vector<std::string> arguments;
  // The indent is removed and each line ends in a line feed, so this compares directly with the
  // raw standard output.
  std::string out;
};

std::vector<ShownRun> readme_runs(const std::string& readme) {
  std::vector<ShownRun> runs;
  bool inside = false;
  for (const std::string& line : lines_of(readme)) {
    // Tested before the general indent, so that a second command in the same block starts a new
    // run instead of counting as output of the first. Arguments are split at blanks only; quotes
    // have no effect.
    if (line.starts_with("    $ cellmap")) {
      std::istringstream words(line.substr(std::string("    $ cellmap").size()));
      runs.push_back({});
      for (std::string word; words >> word;) runs.back().arguments.push_back(word);
      inside = true;
    } else if (inside && line.starts_with("    ")) {
      runs.back().out += line.substr(4) + "\n";
    } else {
      inside = false;
    }
  }
  return runs;
}

// The search covers the whole of each document, so a long option of some other command mentioned
// there would count as a difference too.
TEST(Documentation, ReadmeManualAndHelpNameTheSameOptions) {
  const ProcessResult help = run_process({CELLMAP_BINARY, "--help"}, "");
  ASSERT_EQ(0, help.exit_status);
  const std::set<std::string> named = long_options_named(help.out);
  ASSERT_TRUE(named.contains("--map")) << help.out;
  EXPECT_EQ(named, long_options_named(read_file(k_source / "README.md")));
  EXPECT_EQ(named, long_options_named(read_file(k_source / "docs" / "cellmap.1")));
}

TEST(Documentation, ReadmeShowsWhatTheProgramPrintsAndTheMapOfEachBuiltInMachine) {
  const std::vector<ShownRun> runs = readme_runs(read_file(k_source / "README.md"));
  std::set<std::string> shown;
  for (const ShownRun& run : runs) {
    std::string command = "cellmap";
    for (const std::string& argument : run.arguments) command += " " + argument;
    SCOPED_TRACE(command);
    // Joined with single blanks, so the lookups below do not depend on the README's spacing,
    // though they do depend on the order of the arguments.
    shown.insert(command);
    std::vector<std::string> argv{CELLMAP_BINARY};
    argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
    const ProcessResult result = run_process(argv, "");
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ(run.out, result.out);
  }
  // Also fails if no example was found, a case in which the loop above would check nothing.
  EXPECT_TRUE(shown.contains("cellmap --list-machines"));
  for (const auto& entry : std::filesystem::directory_iterator(k_source / "machines")) {
    if (entry.path().extension() != ".machine") continue;
    EXPECT_TRUE(shown.contains("cellmap --map --machine=" + entry.path().stem().string()))
        << "the README shows no map of " << entry.path().stem();
  }
}

TEST(Documentation, ReadmeAndManualDeclareTheSameMachineThatTheProgramAccepts) {
  const std::vector<std::string> readme = readme_declarations(read_file(k_source / "README.md"));
  const std::vector<std::string> manual =
      manual_declarations(read_file(k_source / "docs" / "cellmap.1"));
  ASSERT_GE(readme.size(), 9u) << "the README's machine-file example was not found";
  EXPECT_EQ(readme, manual);

  // The leading line feed lets the search for "\n" + word + " " find the first declaration as
  // well, and keeps a word from matching in the middle of a line.
  std::string text = "\n";
  for (const std::string& line : readme) text += line + "\n";
  EXPECT_NO_THROW(parse_machine_text(text, "README.md", k_source));
  // Every kind of declaration is shown.
  for (const char* word : {"name", "a20", "ram", "rom", "stuck", "mirror", "shared", "nothing"})
    EXPECT_NE(text.find(std::string("\n") + word + " "), std::string::npos) << word;
}

// Compares the statuses and their order, not the meanings given beside them.
TEST(Documentation, ReadmeAndManualListTheSameExitStatuses) {
  const std::vector<std::string> readme = readme_exit_statuses(read_file(k_source / "README.md"));
  ASSERT_FALSE(readme.empty()) << "the README's exit-status table was not found";
  EXPECT_EQ(readme, manual_exit_statuses(read_file(k_source / "docs" / "cellmap.1")));
}

TEST(Documentation, ReadmeListsThePackagesTheTestSetUpInstalls) {
  static const std::regex list_line("packages=\"([^\"]*)\"");
  std::smatch list;
  // Kept in a named string because the match results refer into it and are used until the end of
  // the test.
  const std::string script = read_file(k_source / "scripts" / "install-test-deps");
  ASSERT_TRUE(std::regex_search(script, list, list_line));
  // The README must hold the list as one indented line of its own, with the same order and
  // spacing: packages="a b" needs the line "    a b".
  EXPECT_NE(read_file(k_source / "README.md").find("\n    " + list[1].str() + "\n"), std::string::npos)
      << "the README does not list the packages " << list[1];
}

TEST(Documentation, ReadmeManualAndHelpNameTheSameSettings) {
  const ProcessResult help = run_process({CELLMAP_BINARY, "--help"}, "");
  ASSERT_EQ(0, help.exit_status);
  const std::set<std::string> named = settings_named(help.out);
  ASSERT_FALSE(named.empty());
  EXPECT_EQ(named, settings_named(read_file(k_source / "README.md")));
  EXPECT_EQ(named, settings_named(read_file(k_source / "docs" / "cellmap.1")));
}

}  // namespace
