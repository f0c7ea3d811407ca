#pragma once
#include <string>

/// Puts the process in the state the run relies on; called before anything else.
/// - Each of the standard descriptors 0, 1 and 2 that is closed is held by /dev/null, so that no
///   file the run opens takes its number. Standard input and output are opened for reading
///   only: a closed standard input stays an empty one, a closed standard output one that
///   cannot be written; standard error is opened for writing, so that what goes there is lost
///   as before.
/// - SIGXFSZ is ignored: a write past the file-size limit (ulimit -f) fails with EFBIG, and the
///   failure is reported instead of ending the process.
/// Returns an empty text, or what went wrong.
std::string start_process();
