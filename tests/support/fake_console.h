#pragma once
#include <string>
#include <utility>

#include "console/console.h"
#include "support/captured_stream.h"
#include "support/recording_printer.h"
#include "support/scripted_keys.h"

/// Whether standard input and standard output are the console, as a run finds them.
struct ConsoleHandles {
  bool stdin_is_console = true;
  bool stdout_is_console = true;
};

/// The program's own Console, built from fakes: keys from a script, a printer port whose device
/// records what it takes, and a standard output captured in a file. Both handles are the console
/// unless the test says otherwise.
struct FakeConsole {
  explicit FakeConsole(ScriptedKeys script = ScriptedKeys(), ConsoleHandles handles = {})
      : keys(std::move(script)),
        console({.stdin_is_console = handles.stdin_is_console,
                 .stdout_is_console = handles.stdout_is_console,
                 .stdout_stream = &stream.writer(),
                 .keys = &keys,
                 .printer_port = &printer}) {}
  FakeConsole(const FakeConsole&) = delete;
  FakeConsole& operator=(const FakeConsole&) = delete;

  TextScreen& screen() { return console.screen(); }
  PrintState& print() { return console.print(); }
  /// Everything written to standard output.
  std::string output() { return stream.text(); }

  ScriptedKeys keys;
  RecordingPrinter printer;
  CapturedStream stream;
  Console console;
};
