#pragma once

/// The forms of the command line: the start of --help, and what follows a usage error.
inline constexpr const char* k_usage_text =
    "usage: cellmap [--machine=NAME|PATH] [--printer=BINDING] [--printer-timeout=S]\n"
    "       cellmap --map [--machine=NAME|PATH]\n"
    "       cellmap --list-machines | -h | --help | -V | --version\n";

/// What --help prints after the usage text: the short form of the manual page. With it, it
/// fits on an 80x24 screen.
inline constexpr const char* k_help_text =
    "\n"
    "Cellmap surveys a real-mode PC address space byte by byte and reports where\n"
    "RAM blocks start and end, as segment:offset pairs, after a segment range, an\n"
    "interval and three yes/no questions (numbers as 40960, &HA000 or &O120000;\n"
    "answers may be piped in). Each option below overrides the variable it names.\n"
    "\n"
    "  --machine=NAME|PATH  CELLMAP_MACHINE: built-in machine (default pc) or file\n"
    "  --printer=BINDING    CELLMAP_LPT1: device or FIFO path, existing file,\n"
    "                       file:PATH (appended to) or |COMMAND; default /dev/lp0\n"
    "  --printer-timeout=S  CELLMAP_LPT1_TIMEOUT: seconds a byte may wait (30)\n"
    "  --map                print the memory map, each byte probed, and exit\n"
    "  --list-machines      print the built-in machines and exit\n"
    "  TERM                 the terminal, with cursor addressing and a scroll region\n"
    "\n"
    "Exit status: 0 done; 1 standard output or the terminal failed; 2 usage or\n"
    "setting error; 130 Ctrl+C; 128+N signal N; otherwise the failure's number:\n"
    "5 Illegal function call, 6 Overflow, 13 Type mismatch, 24 Device timeout,\n"
    "25 Device fault, 27 Out of paper, 57 Device I/O error, 62 Input past end of\n"
    "file, 68 Device unavailable, 70 Permission denied.\n"
    "See cellmap(1) for the machine file format, the report and the map.\n";
