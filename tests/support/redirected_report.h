#pragma once
#include <cstddef>
#include <string>

/// What a redirected run wrote after the dialogue: the report, from the line after the last
/// prompt on, without the 20-byte status lines ("Testing segment XXXX") and without the blanks
/// and line ends at its end.
inline std::string report_text(const std::string& out) {
  const std::size_t prompt = out.rfind("Generate Printout (Y/N): ");
  if (prompt == std::string::npos) return "(no last prompt)";
  const std::size_t line_end = out.find("\r\n", prompt);
  std::string report = line_end == std::string::npos ? "" : out.substr(line_end + 2);
  for (std::size_t at; (at = report.find("Testing segment ")) != std::string::npos;) report.erase(at, 20);
  return report.substr(0, report.find_last_not_of(" \r\n") + 1);
}

/// The report's first line, without trailing blanks.
inline std::string first_report_line(const std::string& out) {
  std::string line = report_text(out);
  line = line.substr(0, line.find("\r\n"));
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

/// The dumped bytes of a run's report, each as the two characters before its middle dot ("EA",
/// "0 "), followed by a blank, in order.
inline std::string dumped_bytes(const std::string& out) {
  std::string bytes;
  for (std::size_t dot = out.find('\xFA'); dot != std::string::npos; dot = out.find('\xFA', dot + 1))
    bytes += out.substr(dot - 2, 2) + ' ';
  return bytes;
}
