// Every machine file under machines/ loads and gives the report and the map its own comments
// state. Each file holds one or more lines
//   # report with answers A, B, C, D, E, F: FIRST LINE
// whose answers are piped in, one a line, and whose text is the report's first line as the
// redirected stream writes it (the status lines removed, trailing blanks dropped), and its
// memory map as --map prints it, one region a line, in order:
//   # map: 00000000-0009ffff : RAM
// The files are found by listing the folder, so a new one is tested as soon as it is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/redirected_report.h"

namespace {

const std::string k_binary = CELLMAP_BINARY;
const std::filesystem::path k_machines = std::filesystem::path(CELLMAP_SOURCE_DIR) / "machines";
const std::string k_report_line = "# report with answers ";
const std::string k_map_line = "# map: ";

struct StatedReport {
  std::string answers;     ///< the answers as the program reads them, each ended by a line end
  std::string first_line;  ///< the report's first line, without trailing blanks
};

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<StatedReport> stated_reports(const std::filesystem::path& file) {
  std::vector<StatedReport> reports;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(k_report_line, 0) != 0) continue;
    const std::size_t colon = line.find(": ", k_report_line.size());
    if (colon == std::string::npos) continue;
    StatedReport report;
    const std::string answers = line.substr(k_report_line.size(), colon - k_report_line.size());
    for (std::size_t start = 0;;) {
      const std::size_t comma = answers.find(',', start);
      report.answers += trimmed(answers.substr(start, comma - start)) + "\n";
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    report.first_line = trimmed(line.substr(colon + 2));
    reports.push_back(report);
  }
  return reports;
}

/// The map the file's comments state, a line feed after each region.
std::string stated_map(const std::filesystem::path& file) {
  std::string map;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(k_map_line)) map += line.substr(k_map_line.size()) + "\n";
  }
  return map;
}

std::vector<std::filesystem::path> machine_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(k_machines)) {
    if (entry.path().extension() == ".machine") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class MachineFile : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(MachineFile, LoadsAndGivesTheReportItsCommentStates) {
  const std::vector<StatedReport> reports = stated_reports(GetParam());
  ASSERT_FALSE(reports.empty()) << GetParam() << " states no '" << k_report_line << "...: ...' line";
  for (const StatedReport& report : reports) {
    SCOPED_TRACE(report.answers);
    const ProcessResult run = run_process({k_binary}, report.answers, {{"CELLMAP_MACHINE", GetParam().string()}});
    EXPECT_EQ(0, run.exit_status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(report.first_line, first_report_line(run.out));
  }
}

TEST_P(MachineFile, GivesTheMapItsCommentsState) {
  const std::string map = stated_map(GetParam());
  ASSERT_FALSE(map.empty()) << GetParam() << " states no '" << k_map_line << "...' line";
  const ProcessResult run = run_process({k_binary, "--map", "--machine=" + GetParam().string()}, "");
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(map, run.out);
}

TEST_P(MachineFile, IsTheBuiltInMachineOfItsName) {
  const std::vector<StatedReport> reports = stated_reports(GetParam());
  ASSERT_FALSE(reports.empty());
  const ProcessResult by_path =
      run_process({k_binary}, reports.front().answers, {{"CELLMAP_MACHINE", GetParam().string()}});
  const ProcessResult by_name =
      run_process({k_binary}, reports.front().answers, {{"CELLMAP_MACHINE", GetParam().stem().string()}});
  EXPECT_EQ(0, by_name.exit_status);
  EXPECT_EQ(by_path.out, by_name.out);
}

/// What the file's `name` line declares, without the comment behind it.
std::string declared_name(const std::filesystem::path& file) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("name ") || line.starts_with("name\t"))
      return trimmed(line.substr(5, line.find('#') - 5));
  }
  return "";
}

TEST(MachineList, NamesEachFileWithItsNameLineInAColumn) {
  // In the order of the machines' names, which is not that of their files' ("pc-faulty.machine"
  // comes before "pc.machine").
  std::vector<std::filesystem::path> files = machine_files();
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.stem() < b.stem(); });
  std::size_t width = 0;
  for (const auto& file : files) width = std::max(width, file.stem().string().size());
  std::string expected;
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    expected += name + std::string(width + 2 - name.size(), ' ') + declared_name(file) + "\n";
  }
  const ProcessResult run = run_process({k_binary, "--list-machines"}, "");
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(expected, run.out);
}

/// The file's stem as a test name: letters, digits and '_'.
std::string test_name(const ::testing::TestParamInfo<std::filesystem::path>& file) {
  std::string name = file.param.stem().string();
  std::replace_if(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Machines, MachineFile, ::testing::ValuesIn(machine_files()), test_name);

}  // namespace
