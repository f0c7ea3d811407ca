/*
 * Checks how errno values are sorted into printer faults, one table row at a time; the trace names
 * the errno of a row that fails.
 */
#include "platform/printer/printer_fault.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(PrinterFault, ClassifiesTheErrnoOfAFailedWrite) {
  // A full disk and a file size limit both count as out_of_paper, but an exhausted quota, EDQUOT,
  // is other_fault. Zero, where no errno was given, is unclassified.
  struct {
    int error;
    PrinterFault fault;
  } cases[] = {
      {EBUSY, PrinterFault::sharing_violation},   {ETXTBSY, PrinterFault::sharing_violation},
      {ENOLCK, PrinterFault::sharing_violation},  {EDEADLK, PrinterFault::sharing_violation},
      {EROFS, PrinterFault::write_protected},     {EACCES, PrinterFault::write_protected},
      {EPERM, PrinterFault::write_protected},     {ENXIO, PrinterFault::unknown_unit},
      {ENODEV, PrinterFault::unknown_unit},       {ENOSPC, PrinterFault::out_of_paper},
      {EFBIG, PrinterFault::out_of_paper},
      {EIO, PrinterFault::write_fault},           {EAGAIN, PrinterFault::not_ready},
      {ETIMEDOUT, PrinterFault::not_ready},       {EPIPE, PrinterFault::other_fault},
      {EBADF, PrinterFault::other_fault},         {EDQUOT, PrinterFault::other_fault},
      {0, PrinterFault::unclassified},
  };
  for (auto [error, fault] : cases) {
    SCOPED_TRACE(error);
    EXPECT_EQ(fault, printer_fault_from_errno(error));
  }
}

}  // namespace
