/*
 * Sorts the errno of a failed write into the printer's fault classes, and wraps the result of a
 * timed write as a send outcome that keeps both the class and the errno for messages.
 */
#include "platform/printer/printer_fault.h"

#include <cerrno>

#include "platform/printer/timed_write.h"

PrinterFault printer_fault_from_errno(int error) noexcept {
  switch (error) {
    case 0: return PrinterFault::unclassified;
    case EBUSY:
    case ETXTBSY:
    case ENOLCK:
    case EDEADLK: return PrinterFault::sharing_violation;
    case EROFS:
    case EACCES:
    case EPERM: return PrinterFault::write_protected;
    case ENXIO:
    case ENODEV: return PrinterFault::unknown_unit;
    // The parallel-port driver's paper-out, a full disk, and a file at its size limit.
    case ENOSPC:
    case EFBIG: return PrinterFault::out_of_paper;
    case EIO: return PrinterFault::write_fault;
    // The timed write waits on EAGAIN itself and reports ETIMEDOUT once the wait runs out.
    case EAGAIN:
    case ETIMEDOUT: return PrinterFault::not_ready;
    default: return PrinterFault::other_fault;
  }
}

SendOutcome send_outcome(const WriteResult& result) noexcept {
  if (result.complete) return {result.written, false, PrinterFault::unclassified, 0};
  return {result.written, true, printer_fault_from_errno(result.error), result.error};
}
