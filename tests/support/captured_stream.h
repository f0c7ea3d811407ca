#pragma once
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/io/fd_writer.h"

/// Standard output when it is not the console: a writer on a temporary file, read back whole.
class CapturedStream {
 public:
  CapturedStream() : file_(std::tmpfile(), &std::fclose), writer_(fileno(file_.get())) {}
  FdWriter& writer() { return writer_; }
  /// Everything written, once the writer has sent what it holds.
  std::string text() {
    writer_.flush();
    return sent();
  }
  /// What has reached the file so far.
  std::string sent() const {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = pread(fileno(file_.get()), buffer, sizeof buffer,
                               static_cast<off_t>(bytes.size()))) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
  }

 private:
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file_;
  FdWriter writer_;
};
