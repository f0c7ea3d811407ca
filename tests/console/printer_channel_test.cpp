/*
 * Drives a PrinterChannel over a RecordingPrinter and compares the bytes that reached the paper,
 * the column the channel counts, and how often the device was opened and sent to. The device is
 * opened by the first byte, and a printable byte that brings the column to 80 makes the channel
 * add a carriage return and line feed itself. A fault of the device comes back as a RunFailure
 * carrying the caller's site; the channel then keeps that failure and repeats it on later calls. A
 * fault seen only at close is returned by close() instead of raised.
 */
#include "console/printer_channel.h"

#include <gtest/gtest.h>

#include <string>

#include "console/hex_text.h"
#include "console/print_state.h"
#include "console/run_failure.h"
#include "support/recording_channel.h"
#include "support/recording_printer.h"

namespace {

const std::string k_line_end = "\r\n";

struct PrinterChannelTest : ::testing::Test {
  // The printer and the wait listener must stay declared before the channel: members are built in
  // this order, and the channel is constructed from both of them. Destruction runs backwards, so
  // the channel goes first.
  RecordingPrinter printer;
  CountingWaitListener waits;
  PrinterChannel channel{printer, waits};
  CallSite site;

  /// Prints and returns the failure number raised, or nothing.
  template <typename Print>
  std::optional<Failure> failure_of(Print print) {
    try {
      print();
    } catch (const RunFailure& failure) {
      EXPECT_EQ(site.segment(), failure.site().segment());
      EXPECT_EQ(site.offset(), failure.site().offset());
      return failure.number();
    }
    // An empty result compares unequal to every Failure, so a call that should have raised but did
    // not fails the caller's EXPECT_EQ.
    return std::nullopt;
  }
};

TEST_F(PrinterChannelTest, OpensTheDeviceWhenTheFirstByteIsSentAndClosesItSendingNothing) {
  EXPECT_EQ(80, channel.width());
  EXPECT_EQ(0, channel.column());
  // An empty text holds no byte, so it must not open the device.
  channel.put_text("", site);
  EXPECT_EQ(0, printer.opens);

  printer.close_text = "spooler failed";
  channel.put_char('A', site);
  channel.end_line(site);
  channel.put_text("BC", site);
  EXPECT_EQ(1, printer.opens);
  // Set only after the sends, so that close() is the one call that meets a fault.
  printer.close_fault = PrinterFault::not_ready;
  auto problem = channel.close();
  ASSERT_TRUE(problem);
  EXPECT_EQ("spooler failed", problem->text);
  EXPECT_EQ(Failure::device_timeout, problem->failure);
  EXPECT_TRUE(printer.closed);
  // The unfinished line "BC" stays as it is: close adds no line end.
  EXPECT_EQ("A\r\nBC", printer.paper);
}

TEST_F(PrinterChannelTest, CloseWithoutAByteOpensNothing) {
  EXPECT_FALSE(channel.close());
  EXPECT_EQ(0, printer.opens);
}

struct ColumnCase {
  std::string text;
  int column;
  std::string paper;
};

class ColumnRule : public PrinterChannelTest, public ::testing::WithParamInterface<ColumnCase> {};

// Sends the same text twice, in one put_text and byte by byte through a second channel with its
// own printer. Both ways must give the same paper and column, so a faster path for whole texts
// can't drift from the single-byte rules.
TEST_P(ColumnRule, CountsPrintableBytesAndFollowsEveryCarriageReturnWithALineFeed) {
  const ColumnCase& expected = GetParam();
  RecordingPrinter by_char;
  PrinterChannel by_char_channel{by_char, waits};
  channel.put_text(expected.text, site);
  // Where char is signed, a byte such as 0xFA is negative; the cast hands over its value from 0 to
  // 255.
  for (char c : expected.text) by_char_channel.put_char(static_cast<std::uint8_t>(c), site);

  EXPECT_EQ(expected.paper, printer.paper);
  EXPECT_EQ(expected.column, channel.column());
  EXPECT_EQ(expected.paper, by_char.paper);
  EXPECT_EQ(expected.column, by_char_channel.column());
}

// A backspace takes the column back by one but not below 0, and a carriage return sets it to 0: in
// "ab\rc" the c alone counts, giving 1. A line feed leaves the column alone, so "a\nb" ends at 2.
// Bytes from 0x7F up count as printable.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ColumnRule,
    ::testing::Values(ColumnCase{"abc", 3, "abc"}, ColumnCase{"ab\b", 1, "ab\b"},
                      ColumnCase{"\b\b", 0, "\b\b"}, ColumnCase{"ab\rc", 1, "ab\r\nc"},
                      // A line feed of the text is sent, even right after a carriage return.
                      ColumnCase{"ab\r\n", 0, "ab\r\n\n"}, ColumnCase{"a\nb", 2, "a\nb"},
                      ColumnCase{"\x01\x07\t\x1b\x1f", 0, "\x01\x07\t\x1b\x1f"},
                      ColumnCase{"\xFA\xEF\x7F\xFF", 4, "\xFA\xEF\x7F\xFF"}));

TEST_F(PrinterChannelTest, EndLineIsExactlyCarriageReturnAndLineFeed) {
  channel.end_line(site);
  channel.put_text("abc", site);
  channel.end_line(site);
  // The carriage return in the text already brings its own line feed; the end_line after it still
  // writes a full pair, which leaves an empty line.
  channel.put_text("d\r", site);
  channel.end_line(site);
  EXPECT_EQ("\r\nabc\r\nd\r\n\r\n", printer.paper);
  EXPECT_EQ(0, channel.column());
}

TEST_F(PrinterChannelTest, TheEightiethPrintableByteEndsTheLineAtOnce) {
  std::string line(80, 'a');
  channel.put_text(line, site);
  EXPECT_EQ(0, channel.column());
  channel.end_line(site);  // an empty line on paper
  // One byte short of the edge no line end is added, so the end_line that follows gives the only
  // one.
  channel.put_text(std::string(79, 'b'), site);
  channel.end_line(site);
  channel.put_text(line + "xy", site);
  EXPECT_EQ(2, channel.column());
  EXPECT_EQ(line + k_line_end + k_line_end + std::string(79, 'b') + k_line_end + line + k_line_end +
                "xy",
            printer.paper);
}

TEST_F(PrinterChannelTest, BytesBelow32NeverFillTheLine) {
  std::string start(79, 'a');
  channel.put_text(start + "\x07\x1b", site);
  EXPECT_EQ(79, channel.column());
  // The backspace goes from 79 to 78, b makes 79 and c makes 80, which ends the line and sets the
  // column to 0.
  channel.put_text("\bbc", site);
  EXPECT_EQ(start + "\x07\x1b\bbc" + k_line_end, printer.paper);
  EXPECT_EQ(0, channel.column());
}

TEST_F(PrinterChannelTest, TwentyDumpedBytesFillOnePrintedLine) {
  RecordingChannel screen;
  PrintState print{screen, channel};
  constexpr TemplateLayout dump_layout{" \\\\\xFA"};
  // Each item prints as four bytes, so 20 of them make exactly 80 and the line ends by itself. The
  // 21st starts the next line and leaves the column at 4; the semicolon keeps a statement from
  // ending the line.
  for (int item = 0; item < 21; ++item) {
    print.statement(Destination::printer)
        .use_template(dump_layout)
        .print_item(hex_text(7).view(), Separator::semicolon, site);
  }
  std::string dumped = " 7 \xFA";
  std::string line;
  for (int item = 0; item < 20; ++item) line += dumped;
  EXPECT_EQ(line + k_line_end + dumped, printer.paper);
  EXPECT_EQ(4, channel.column());
  EXPECT_EQ("", screen.text);
}

TEST_F(PrinterChannelTest, SendsTheBytesOfOneCallAtOnce) {
  channel.put_text(std::string(100, 'a'), site);
  // The line end put in after the 80th byte travels in the same send as the 100 bytes around it.
  EXPECT_EQ(1, printer.sends);
  channel.end_line(site);
  EXPECT_EQ(2, printer.sends);
  EXPECT_EQ(std::string(80, 'a') + k_line_end + std::string(20, 'a') + k_line_end, printer.paper);
}

// A few bytes with a control byte among them meet the rules, as they would one at a time.
TEST_F(PrinterChannelTest, AShortTextWithAControlByteAnywhereIsPrintedByTheRules) {
  for (std::size_t size = 1; size <= 9; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char control : {'\r', '\b', '\x1f', '\x00'}) {
        std::string text(size, 'x');
        text[at] = control;
        RecordingPrinter whole_port, by_byte_port;
        PrinterChannel whole(whole_port, waits), by_byte(by_byte_port, waits);
        // Column 75 leaves room for five printable bytes, so the longer texts cross the edge and
        // the shorter ones don't. With nine bytes and a backspace first, the column drops to 74,
        // six x fill the line and the last two leave it at 2.
        whole.put_text(std::string(75, 'a'), site);
        by_byte.put_text(std::string(75, 'a'), site);
        whole.put_text(text, site);
        for (char c : text) by_byte.put_char(static_cast<std::uint8_t>(c), site);
        EXPECT_EQ(by_byte_port.paper, whole_port.paper) << size << " bytes, control at " << at;
        EXPECT_EQ(by_byte.column(), whole.column()) << size << " bytes, control at " << at;
      }
    }
  }
}

// A device with room of its own takes short texts there, without a send, and gets every byte
// in order: the paper is what a device without such room gets.
TEST_F(PrinterChannelTest, ADeviceWithRoomOfItsOwnTakesTheBytesThereInOrder) {
  RecordingPrinter gathering;
  gathering.window_size = 64;
  PrinterChannel into_window(gathering, waits);
  for (int item = 0; item < 45; ++item) {
    // Appended, not " " + ...: g++ 12 warns falsely (-Wrestrict) on that.
    std::string cell = " ";
    cell += hex_text(item).view();
    cell += '\xFA';
    into_window.put_text(cell, site);
    channel.put_text(cell, site);
  }
  into_window.end_line(site);
  channel.end_line(site);
  // Both are closed before the papers are compared, as bytes may wait in the device's room until
  // then.
  into_window.close();
  channel.close();
  EXPECT_EQ(printer.paper, gathering.paper);
  EXPECT_EQ(into_window.column(), channel.column());
  // At one send for each of the 45 cells and one for the line end, the plain device gets 46, so
  // the gathering one may have at most 11.
  EXPECT_GT(printer.sends, 4 * gathering.sends);
}

TEST_F(PrinterChannelTest, AfterAFailureNothingGoesIntoTheDevicesRoom) {
  printer.window_size = 64;
  // Bytes 0 to 9 get through: the eight letters of the first two calls, then two of the 100 i. The
  // later "jk" must not slip into the room after that.
  printer.fail_at = 10;
  channel.put_text("abcd", site);  // opens the device; its room takes the next ones
  channel.put_text("efgh", site);
  EXPECT_EQ(Failure::device_timeout, failure_of([&] { channel.put_text(std::string(100, 'i'), site); }));
  EXPECT_EQ(Failure::device_timeout, failure_of([&] { channel.put_text("jk", site); }));
  channel.close();
  EXPECT_EQ("abcdefghii", printer.paper);
}

TEST_F(PrinterChannelTest, ADeviceThatCannotBeOpenedIsUnavailable) {
  printer.refuse_open = true;
  EXPECT_EQ(Failure::device_unavailable, failure_of([&] { channel.put_text("abc", site); }));
  // The second call repeats the failure without trying the device again, so the count of opens
  // stays at 1.
  EXPECT_EQ(Failure::device_unavailable, failure_of([&] { channel.end_line(site); }));
  EXPECT_EQ(1, printer.opens);
  EXPECT_EQ("printer test: refused", channel.failure_reason());
  EXPECT_FALSE(channel.close());
}

struct FaultCase {
  PrinterFault fault;
  Failure failure;
};

class SendFailure : public PrinterChannelTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SendFailure, RaisesTheFailureOfTheFault) {
  printer.fail_at = 0;
  printer.fault = GetParam().fault;
  EXPECT_EQ(GetParam().failure, failure_of([&] { channel.put_char('A', site); }));
}

// Several faults share a failure: both sharing_violation and write_protected deny permission,
// while unknown_unit and unclassified give the same failure as a device that can't be opened.
INSTANTIATE_TEST_SUITE_P(
    Faults, SendFailure,
    ::testing::Values(FaultCase{PrinterFault::sharing_violation, Failure::permission_denied},
                      FaultCase{PrinterFault::write_protected, Failure::permission_denied},
                      FaultCase{PrinterFault::unknown_unit, Failure::device_unavailable},
                      FaultCase{PrinterFault::out_of_paper, Failure::out_of_paper},
                      FaultCase{PrinterFault::write_fault, Failure::device_fault},
                      FaultCase{PrinterFault::not_ready, Failure::device_timeout},
                      FaultCase{PrinterFault::other_fault, Failure::device_io_error},
                      FaultCase{PrinterFault::unclassified, Failure::device_unavailable}));

TEST_F(PrinterChannelTest, NothingReachesTheDeviceAfterAFailedByte) {
  EXPECT_EQ("", channel.failure_reason());
  printer.fail_at = 5;
  printer.fault = PrinterFault::out_of_paper;
  printer.error = 28;
  EXPECT_EQ(Failure::out_of_paper, failure_of([&] { channel.put_text("abcdefgh", site); }));
  EXPECT_EQ("abcde", printer.paper);
  EXPECT_EQ("printer test: error 28", channel.failure_reason());
  int sends = printer.sends;

  // The device would take bytes again from here on; only the failure kept by the channel holds
  // them back, which the unchanged count of sends proves.
  printer.fail_at.reset();
  EXPECT_EQ(Failure::out_of_paper, failure_of([&] { channel.put_char('x', site); }));
  EXPECT_EQ(Failure::out_of_paper, failure_of([&] { channel.put_text("yz", site); }));
  EXPECT_EQ(Failure::out_of_paper, failure_of([&] { channel.end_line(site); }));
  EXPECT_EQ(sends, printer.sends);
  EXPECT_EQ("abcde", printer.paper);
  // The failure was already raised, so close() has no new problem to return, yet it still closes
  // the device.
  EXPECT_FALSE(channel.close());
  EXPECT_TRUE(printer.closed);
}

// A line end is not all or nothing: the carriage return that got through stays on the paper.
TEST_F(PrinterChannelTest, AFailureInsideALineEndStopsAtTheByteThatFailed) {
  printer.fail_at = 81;  // the line feed after the line's own carriage return
  EXPECT_EQ(Failure::device_timeout, failure_of([&] { channel.put_text(std::string(85, 'a'), site); }));
  EXPECT_EQ(std::string(80, 'a') + "\r", printer.paper);
}

}  // namespace
