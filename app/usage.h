#pragma once

/// The line that follows a usage error.
inline constexpr const char* k_usage_line = "usage: cellmap [--help | --version]\n";

/// What --help prints: the short form of the manual page. It fits on an 80x24 screen.
inline constexpr const char* k_help_text =
    "usage: cellmap [--help | --version]\n"
    "\n"
    "Cellmap surveys a real-mode PC address space byte by byte and reports where\n"
    "RAM blocks start and end, as hexadecimal segment:offset pairs. It asks for the\n"
    "first and last segment, the interval in bytes and three yes/no questions (dump\n"
    "RAM bytes, dump other bytes, print a copy). Numbers: 40960, &HA000 (hex),\n"
    "&O120000 or &120000 (octal). Answers may be piped in, one per line.\n"
    "\n"
    "Environment:\n"
    "  CELLMAP_MACHINE       built-in machine name, or path of a machine file\n"
    "                        (default: the built-in pc)\n"
    "  CELLMAP_LPT1          printer: a device or FIFO path, an existing file,\n"
    "                        file:PATH (appended to), or |COMMAND (default /dev/lp0)\n"
    "  CELLMAP_LPT1_TIMEOUT  seconds a byte may wait for the printer (default 30)\n"
    "  TERM                  the terminal, with cursor addressing and a scroll region\n"
    "\n"
    "Exit status: 0 done; 1 standard output or the terminal failed; 2 usage or\n"
    "setting error; 130 Ctrl+C; 128+N signal N; otherwise the failure's number:\n"
    "5 Illegal function call, 6 Overflow, 13 Type mismatch, 24 Device timeout,\n"
    "25 Device fault, 27 Out of paper, 57 Device I/O error, 62 Input past end of\n"
    "file, 68 Device unavailable, 70 Permission denied.\n"
    "\n"
    "See cellmap(1) for the machine file format and the report.\n";
