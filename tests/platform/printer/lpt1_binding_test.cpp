/*
 * Drives make_lpt1_port against real kernel objects: plain files, a pty, FIFOs, /dev/full and
 * shell commands given after `|`. Most tests open a device, send bytes, close it and then read
 * back what arrived, checking the fault, the count of bytes taken and the problem text on the way.
 * Tests that change signal handling, limits, system call filters or mounts for the whole process
 * run in a forked child through in_child, and the child's exit status carries the result back.
 */
#include "platform/printer/lpt1_binding.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/process_runner.h"
#include "support/pty_pair.h"
#include "support/recording_printer.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

/// Every byte value, several times over: more than a pipe or a terminal holds.
std::string every_byte(int times) {
  std::string bytes;
  // The inner counter is an int because an unsigned char would wrap to 0 before reaching 256 and
  // never end the loop.
  for (int round = 0; round < times; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The bytes are only viewed, not copied. A temporary string in a caller's argument lives until the
// whole expression ends, so it outlasts the send.
SendOutcome send(PrinterDevice& device, std::string_view bytes) {
  return device.send({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

/// Reads what is waiting on a descriptor until nothing more comes for a moment.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  pollfd entry{fd, POLLIN, 0};
  // Each arrival starts a new 100 ms of patience. A hang-up also makes poll return, and the read
  // that then gives 0 or an error ends the loop.
  while (::poll(&entry, 1, 100) > 0) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Shared set-up for the binding tests: a scratch folder and a listener that counts how often a
// device announces a wait.
class Lpt1BindingTest : public ::testing::Test {
 protected:
  // Writing to a pipe whose reader has gone would otherwise kill the test process; with SIGPIPE
  // ignored the write fails with EPIPE, which a send can report. Children from in_child inherit
  // this.
  static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

  // Discards the problem text, so callers must check for null before using the device. The short
  // default timeout keeps the tests that run into it quick.
  std::unique_ptr<PrinterDevice> open_lpt1(const std::string& binding, const char* timeout = "0.2") {
    return make_lpt1_port(binding.c_str(), timeout)->open(waits).device;
  }

  // One count for the whole test: a test that opens several devices must reset it between them.
  CountingWaitListener waits;

  TempFolder folder{"printer_port_test"};
  // Initialised from `folder`, so it must stay declared after it.
  const fs::path& dir = folder.path();
};

// With no reader, a non-blocking open of a FIFO for writing gives ENXIO, to which the port adds
// its own words. A missing path is not created without `file:`; with it, only the missing parent
// folder makes the open fail.
TEST_F(Lpt1BindingTest, WhatCannotBeOpenedIsUnavailableAndSaysWhy) {
  ::mkfifo((dir / "fifo").c_str(), 0600);
  fs::create_directory(dir / "folder");
  const struct {
    std::string binding;
    std::string reason;
  } cases[] = {
      {(dir / "missing").string(), "No such file or directory"},
      {(dir / "fifo").string(), "nothing reads the FIFO: No such device or address"},
      {(dir / "folder").string(), "Is a directory"},
      {"file:" + (dir / "no/such").string(), "No such file or directory"},
  };
  for (const auto& [binding, reason] : cases) {
    SCOPED_TRACE(binding);
    OpenOutcome opened = make_lpt1_port(binding.c_str(), nullptr)->open(waits);
    EXPECT_EQ(nullptr, opened.device);
    // The message repeats the binding as it was given, any `file:` prefix included.
    EXPECT_EQ("printer " + binding + ": " + reason, opened.problem);
  }
}

// Nothing is opened, so /dev/lp9 need not exist: a SendOutcome made by hand goes straight to
// send_problem.
TEST_F(Lpt1BindingTest, AFailedSendSaysWhy) {
  const struct {
    const char* timeout;
    int error;
    std::string reason;
    // Left empty, the default names apply and the message cites CELLMAP_LPT1_TIMEOUT; the second
    // case replaces them with option names.
    Lpt1SettingNames names = {};
  } cases[] = {
      {"2", ETIMEDOUT, "took no byte for 2 seconds (CELLMAP_LPT1_TIMEOUT)"},
      {"2", ETIMEDOUT, "took no byte for 2 seconds (--printer-timeout)", {"--printer", "--printer-timeout"}},
      {"1", ETIMEDOUT, "took no byte for 1 second (CELLMAP_LPT1_TIMEOUT)"},
      {"0.25", ETIMEDOUT, "took no byte for 0.25 seconds (CELLMAP_LPT1_TIMEOUT)"},
      {"30", ENOSPC, "No space left on device"},
      {"30", 0, "took no byte and gave no reason"},
  };
  for (const auto& [timeout, error, reason, names] : cases) {
    SCOPED_TRACE(reason);
    auto port = make_lpt1_port("/dev/lp9", timeout, names);
    // Only ETIMEDOUT brings the timeout into the text, with `second` in the singular for exactly
    // 1. Other errors give the system's message, and error 0 the fallback wording.
    EXPECT_EQ("printer /dev/lp9: " + reason, port->send_problem({0, true, PrinterFault::unclassified, error}));
  }
}

TEST_F(Lpt1BindingTest, NothingIsOpenedOrStartedBeforeOpen) {
  auto file = make_lpt1_port(("file:" + (dir / "out").string()).c_str(), nullptr);
  auto command = make_lpt1_port(("|touch " + (dir / "started").string()).c_str(), nullptr);
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_NE(nullptr, file->open(waits).device);
  EXPECT_TRUE(fs::exists(dir / "out"));
  // close waits for the command to end, so `started` can be looked for at once. touch reads no
  // input, and that alone is no failure.
  EXPECT_EQ("", command->open(waits).device->close().problem);
  EXPECT_TRUE(fs::exists(dir / "started"));
}

// Linux's /dev/full answers every write with ENOSPC, so the send fails with nothing taken.
TEST_F(Lpt1BindingTest, AFullDeviceIsOutOfPaper) {
  auto device = open_lpt1("/dev/full");
  ASSERT_NE(nullptr, device);
  SendOutcome outcome = send(*device, "abc");
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(PrinterFault::out_of_paper, outcome.fault);
  EXPECT_EQ(0u, outcome.taken);
}

TEST_F(Lpt1BindingTest, ATerminalGetsRawOutputUntilClosedAndTimesOutWhenNotRead) {
  PtyPair pty;
  std::string terminal = ::ptsname(pty.master);
  termios settings{};

  auto device = open_lpt1(terminal);
  ASSERT_NE(nullptr, device);
  // Terminal settings belong to the terminal, not to a descriptor, so the slave side shows what
  // the device set through its own open.
  ASSERT_EQ(0, ::tcgetattr(pty.slave, &settings));
  // With OPOST on, the usual newline mapping would turn \"A\nB\t\" into \"A\r\nB\t\" on its way to
  // the master.
  EXPECT_EQ(0u, settings.c_oflag & OPOST);
  EXPECT_FALSE(send(*device, "A\nB\t").failed);
  EXPECT_EQ("A\nB\t", drain(pty.master));
  EXPECT_EQ(0, waits.waits);  // a send that does not wait tells nobody

  // Nobody reads the master during this send, and 1 MiB is far more than a pty buffers, so the
  // device must wait and give up after 0.2 seconds.
  std::string flood(1 << 20, 'x');
  SendOutcome outcome = send(*device, flood);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(PrinterFault::not_ready, outcome.fault);
  EXPECT_EQ(1, waits.waits);  // once, before the wait
  EXPECT_LT(0u, outcome.taken);
  // The count must match what the master really receives: too low and a caller that resumes would
  // print bytes twice, too high and it would lose some.
  EXPECT_EQ(outcome.taken, drain(pty.master).size());

  EXPECT_EQ("", device->close().problem);
  // The pty's own slave descriptor is still open, so the restored settings can be read after the
  // device has closed its side.
  ASSERT_EQ(0, ::tcgetattr(pty.slave, &settings));
  EXPECT_NE(0u, settings.c_oflag & OPOST);
}

TEST_F(Lpt1BindingTest, AFifoWithAReaderGetsTheBytes) {
  fs::path fifo = dir / "fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // The reader must come first, or the device would find a FIFO nobody reads. O_NONBLOCK lets this
  // open return without a writer; a blocking one would hang this single thread.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_LE(0, reader);
  auto device = open_lpt1(fifo.string());
  ASSERT_NE(nullptr, device);
  EXPECT_FALSE(send(*device, "hello\r\n").failed);
  EXPECT_EQ("", device->close().problem);
  // Bytes written before the close stay in the FIFO while the reader is open; after them read
  // gives 0 and drain stops.
  EXPECT_EQ("hello\r\n", drain(reader));
  ::close(reader);
}

TEST_F(Lpt1BindingTest, ACommandReceivesEveryByte) {
  fs::path out = dir / "out";
  auto device = open_lpt1("|cat > '" + out.string() + "'", "5");
  ASSERT_NE(nullptr, device);
  // 1000 rounds of 256 values make 256,000 bytes, about four times the 65,536 a Linux pipe holds
  // by default, so the send cannot finish until cat has read most of it.
  std::string bytes = every_byte(1000);
  SendOutcome outcome = send(*device, bytes);
  EXPECT_FALSE(outcome.failed);
  EXPECT_EQ(bytes.size(), outcome.taken);
  EXPECT_EQ("", device->close().problem);
  EXPECT_EQ(bytes, read_file(out));
}

TEST_F(Lpt1BindingTest, ACommandThatEndsEarlyFailsTheSend) {
  auto device = open_lpt1("|true", "5");
  ASSERT_NE(nullptr, device);
  // `true` reads nothing. Even if the send starts before it has ended, 1 MiB cannot fit in the
  // pipe, so a write meets the closed end and fails with EPIPE.
  SendOutcome outcome = send(*device, std::string(1 << 20, 'x'));
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(PrinterFault::other_fault, outcome.fault);
  // The command itself exited with 0, so close has nothing to report; the failure was the send's.
  EXPECT_EQ("", device->close().problem);
}

// No bytes are sent: the command's exit status alone makes close report a fault. In the second
// case the shell kills itself, `$$` being its own process id.
TEST_F(Lpt1BindingTest, AFailingCommandIsReportedByClose) {
  struct {
    const char* command;
    const char* text;
  } cases[] = {
      {"exit 3", "printer command `exit 3` exited with status 3"},
      {"kill -9 $$", "printer command `kill -9 $$` was killed by signal 9"},
  };
  for (auto [command, text] : cases) {
    auto device = open_lpt1(std::string("|") + command);
    ASSERT_NE(nullptr, device);
    CloseOutcome closed = device->close();
    EXPECT_EQ(text, closed.problem);
    EXPECT_EQ(PrinterFault::other_fault, closed.fault);
  }
}

TEST_F(Lpt1BindingTest, ACommandStillRunningAtCloseIsEndedWithAllItStarted) {
  for (bool from_signal_handler : {false, true}) {
    SCOPED_TRACE(from_signal_handler ? "signal handler's close" : "close");
    // A file for each round, so that the second cannot pick up process ids left by the first.
    const fs::path pids = dir / ("pids" + std::to_string(from_signal_handler));
    // The shell and its child ignore SIGTERM: only SIGKILL to the whole group ends them.
    const std::string command =
        "trap '' TERM; sleep 1000 & echo $! > '" + pids.string() + "'; echo $$ >> '" + pids.string() + "'; wait";
    auto device = open_lpt1("|" + command);
    ASSERT_NE(nullptr, device);
    // Closing must wait for both ids. They also show that the trap is in place, since the shell
    // sets it before starting sleep, which inherits the ignored SIGTERM.
    const std::vector<pid_t> started = pids_written(pids, 2);
    ASSERT_EQ(2u, started.size());
    // The first round leaves the count at 1, which would spoil the handler's check for 0 in the
    // second.
    waits.waits = 0;
    if (from_signal_handler) {
      device->close_from_signal_handler();
      EXPECT_EQ(0, waits.waits);  // the handler shows nothing
    } else {
      CloseOutcome closed = device->close();
      EXPECT_EQ("printer command `" + command + "` did not finish after the end of its input and was ended",
                closed.problem);
      EXPECT_EQ(PrinterFault::not_ready, closed.fault);
      EXPECT_EQ(1, waits.waits);
    }
    // The handler's close returns no outcome, so the processes themselves are checked. sleep would
    // run for 1000 seconds if only the shell were ended.
    for (pid_t pid : started) EXPECT_TRUE(process_ends(pid)) << pid;
  }
}

/// Runs `test` in a child process, for what changes the whole process; its exit status is
/// the result, 77 for a test that cannot run here.
template <typename Test>
void in_child(Test test);

TEST_F(Lpt1BindingTest, ACommandStartsWithDefaultSignalsNoneHeldBackInAGroupOfItsOwn) {
  const fs::path out = dir / "out";
  in_child([&] {
    ::signal(SIGINT, SIG_IGN);
    // Ignored and blocked signals both survive exec, so SIGINT and SIGTERM set up here would reach
    // the command unless the device resets them.
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
    // grep prints its own status, with masks inherited from the shell. Field 5 of /proc/PID/stat
    // is the process group.
    auto device = open_lpt1("|{ grep -E '^Sig(Blk|Ign)' /proc/self/status; echo $$; cut -d' ' -f5 /proc/$$/stat; } > '" +
                                out.string() + "'",
                            "5");
    return device && device->close().problem.empty() ? 0 : 1;
  });
  // Masks in hexadecimal, signal N as bit N - 1, then the shell's process id and its group.
  std::istringstream fields(read_file(out));
  std::string blocked_label, blocked, ignored_label, ignored, shell, group;
  fields >> blocked_label >> blocked >> ignored_label >> ignored >> shell >> group;
  // A wrong label here means the fields have shifted and the numbers below would be misread.
  ASSERT_EQ("SigIgn:", ignored_label) << read_file(out);
  // SIGTERM is 15, so had it stayed blocked, bit 14 would show as 4000.
  EXPECT_EQ(0u, std::stoull(blocked, nullptr, 16));
  // The C library's own signals above 31 are its business.
  EXPECT_EQ(0u, std::stoull(ignored, nullptr, 16) & 0x7FFFFFFFu) << ignored;
  // A shell that leads its own group can be ended together with its children, without touching the
  // test process.
  EXPECT_EQ(shell, group);
}

TEST_F(Lpt1BindingTest, AFileBindingCreatesTheFileAndAppends) {
  fs::path out = dir / "out.prn";
  // The umask counts when the open creates the file: 0666 without 022 gives the 0644 expected
  // below. It is process-wide, so it is put back at once.
  mode_t before = ::umask(022);
  auto device = open_lpt1("file:" + out.string());
  ::umask(before);
  ASSERT_NE(nullptr, device);
  EXPECT_FALSE(send(*device, "first\r\n").failed);
  EXPECT_EQ("", device->close().problem);
  EXPECT_EQ(fs::perms(0644), fs::status(out).permissions());

  device = open_lpt1("file:" + out.string());
  ASSERT_NE(nullptr, device);
  EXPECT_FALSE(send(*device, "second\r\n").failed);
  EXPECT_EQ("", device->close().problem);
  EXPECT_EQ("first\r\nsecond\r\n", read_file(out));
  // The space reserved ahead of the bytes stays with the file (it is never shortened), but a
  // short printout reserves little, and the second one uses what the first left.
  struct stat info {};
  ASSERT_EQ(0, ::stat(out.c_str(), &info));
  // st_blocks counts units of 512 bytes whatever the file system's block size. The bound is 69,632
  // bytes for 15 bytes of text.
  EXPECT_GE(64 * 1024 + 4096, info.st_blocks * 512);
}

TEST_F(Lpt1BindingTest, AnExistingFileIsAppendedToInSmallAndLargeSends) {
  fs::path out = dir / "out.prn";
  write_file(out, "kept\n");
  auto device = open_lpt1(out.string());
  ASSERT_NE(nullptr, device);
  std::string expected = "kept\n";
  // Many statement-sized sends, and some larger than anything gathered.
  for (int i = 0; i < 40000; ++i) {
    // Most pieces are a few bytes long. At i = 0, 10000, 20000 and 30000 another 76,800 bytes are
    // added, so large sends follow small ones and their order is tested.
    std::string piece = std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
    if (i % 10000 == 0) piece += every_byte(300);
    ASSERT_FALSE(send(*device, piece).failed);
    expected += piece;
  }
  EXPECT_EQ("", device->close().problem);
  EXPECT_EQ(expected, read_file(out));
}

// A send can count bytes as taken while they are still held in memory, so this close too has to
// put them in the file.
TEST_F(Lpt1BindingTest, ASignalHandlerCloseWritesWhatTheFileHasTaken) {
  fs::path out = dir / "out.prn";
  auto device = open_lpt1("file:" + out.string());
  ASSERT_NE(nullptr, device);
  EXPECT_FALSE(send(*device, "taken").failed);
  device->close_from_signal_handler();
  EXPECT_EQ("taken", read_file(out));
}

template <typename Test>
void in_child(Test test) {
  // The child has its own copy of the process, so what it changes ends with it. Its EXPECT
  // failures would not reach this process either, which is why the test bodies return numbers.
  pid_t child = ::fork();
  ASSERT_LE(0, child);
  // _exit skips destructors and exit handlers, so the child neither cleans up the parent's fixture
  // nor goes on to run further tests.
  if (child == 0) ::_exit(test());
  int status = 0;
  // The ASSERT macros and GTEST_SKIP leave only this function; a caller with lines after in_child
  // still runs them.
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the fixture cannot be set up here";
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(Lpt1BindingTest, AFileSizeLimitFailsAtTheFirstByteBeyondIt) {
  fs::path out = dir / "out.prn";
  in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of ending the child.
    rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 77;
    auto device = open_lpt1("file:" + out.string());
    if (!device) return 1;
    SendOutcome outcome;
    std::size_t taken = 0;
    // Each send is 100 bytes: ten reach the limit of 1000 and the eleventh fails. The bound of 20
    // stops the loop if no send ever fails.
    for (int i = 0; i < 20 && !outcome.failed; ++i) {
      outcome = send(*device, std::string(99, 'x') + "\n");
      taken += outcome.taken;
    }
    if (!outcome.failed || outcome.fault != PrinterFault::out_of_paper || taken != 1000) return 2;
    return device->close().problem.empty() && read_file(out).size() == 1000 ? 0 : 3;
  });
}

/// From here on, truncating any file ends the process with SIGSYS. False when it cannot be set.
bool forbid_truncation() {
  // Jump counts are relative to the next instruction. ftruncate skips one, onto the kill; other
  // calls go on to the second comparison, where truncate falls through to the kill and the rest
  // skip it to be allowed.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ftruncate, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_truncate, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{sizeof filter / sizeof filter[0], filter};
  // An unprivileged process may install a filter only after giving up new privileges. Neither step
  // can be undone, so this belongs in a child.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Another writer may append to the file at any moment, between any two calls: only a printer
// that never shortens the file keeps what was appended. Reserved space stays reserved.
TEST_F(Lpt1BindingTest, AFileIsNeverShortenedSoWhatOthersAppendIsKept) {
  fs::path out = dir / "shared.prn";
  write_file(out, "kept\n");
  in_child([&] {
    // A truncation would kill the child with SIGSYS, and in_child then fails because the child did
    // not exit normally.
    if (!forbid_truncation()) return 77;
    auto device = open_lpt1("file:" + out.string());
    if (!device || send(*device, "ours\r\n").failed) return 1;
    std::ofstream(out, std::ios::app) << "theirs\n";
    if (!device->close().problem.empty()) return 2;
    // `ours` was sent first but lands last: it was held until close and then written at the end
    // the file had by then.
    return read_file(out) == "kept\ntheirs\nours\r\n" ? 0 : 3;
  });
}

// Fills a small file system of its own (a tmpfs in a private mount namespace) and reports
// through the exit status whether the printout stopped at exactly the byte that no longer fit.
int fill_small_disk(const fs::path& mount_point) {
  // Mounting needs privilege, which an ordinary user gets inside a new user namespace. Where the
  // system refuses, 77 skips the test.
  int flags = CLONE_NEWNS | (::geteuid() == 0 ? 0 : CLONE_NEWUSER);
  // Making every mount private keeps the tmpfs from spreading to the parent's namespace. It
  // vanishes with the child, so nothing unmounts it.
  if (::unshare(flags) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("cellmap-test", mount_point.c_str(), "tmpfs", 0, "size=4m") != 0)
    return 77;
  fs::path out = mount_point / "out.prn";
  CountingWaitListener waits;
  auto device = make_lpt1_port(("file:" + out.string()).c_str(), "0.2")->open(waits).device;
  if (!device) return 1;
  std::string line = std::string(98, 'x') + "\r\n";
  std::string taken;
  SendOutcome outcome;
  // 100,000 lines of 100 bytes are 10 MB, more than twice the 4 MiB disk, so a send has to fail.
  for (int i = 0; i < 100000 && !outcome.failed; ++i) {
    // The changing first letter makes a lost or repeated line show up in the comparison.
    line[0] = static_cast<char>('a' + i % 26);
    outcome = send(*device, line);
    taken += line.substr(0, outcome.taken);
  }
  if (!outcome.failed || outcome.fault != PrinterFault::out_of_paper) return 2;
  // Whatever a send counted as taken must already have its space, so closing on a full disk still
  // succeeds.
  if (!device->close().problem.empty()) return 3;
  if (read_file(out) != taken) return 4;
  // Allows 64 KiB of slack: at least 4,128,768 bytes must have been taken.
  if (taken.size() < (4u << 20) - 64 * 1024) return 5;  // the disk was not full
  return 0;
}

TEST_F(Lpt1BindingTest, AFullDiskFailsAtTheFirstByteThatDoesNotFit) {
  fs::path mount_point = dir / "disk";
  fs::create_directory(mount_point);
  in_child([&] { return fill_small_disk(mount_point); });
}

TEST(PrinterTimeout, AcceptsOnlyADecimalNumberOfSeconds) {
  // The timeout is checked when the port is made, even without a binding. The last value does not
  // fit in 64 bits and is still accepted.
  for (const char* good : {"30", "0.2", "5.", ".5", "0", "99999999999999999999"}) {
    SCOPED_TRACE(good);
    EXPECT_NO_THROW(make_lpt1_port(nullptr, good));
  }
  // Signs, exponents, hexadecimal, `inf` and leading spaces would all pass strtod, so the check
  // has to be stricter than that.
  for (const char* bad : {"abc", "-1", "+1", "1e3", "1.2.3", ".", " 5", "5 ", "0x10", "inf"}) {
    SCOPED_TRACE(bad);
    try {
      make_lpt1_port(nullptr, bad);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ("CELLMAP_LPT1_TIMEOUT must be a decimal number of seconds, such as 30 or 0.5, "
                "not `" + std::string(bad) + "`",
                error.what());
    }
  }
}

}  // namespace
