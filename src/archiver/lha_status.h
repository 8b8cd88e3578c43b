// Outcome of an archiver operation: a reason a caller or a test can tell apart, and a short
// English detail for logs.
#pragma once

#include <string>
#include <utility>

namespace orvekan {

enum class LhaError {
    None,
    BadCommand,         // a call's arguments are not of the accepted form (a folder without "/")
    Io,                 // a file could not be opened, read, written, renamed
    BadName,            // a name is empty, unsafe, or cannot be held in CP932
    BadHeader,          // a header is malformed, cut or fails its checksum / CRC
    Truncated,          // the archive ends inside an entry's data
    BadData,            // the compressed stream is malformed or the data CRC differs
    UnsupportedMethod,  // a method other than -lh0- -lz4- -lh5- -lh6- -lh7- -lhd-
    TooLarge,           // a size the format or our bounds cannot hold, or data beyond the declared size
    DiskFull,           // the output's disk or quota is full, or cannot hold the declared size
    Unsupported,        // a valid archive we deliberately do not handle (e.g. several files to rename)
    Cancelled,          // the caller asked the work to stop; nothing was left behind
};

struct LhaStatus {
    LhaError error = LhaError::None;
    std::string detail;

    bool ok() const { return error == LhaError::None; }
    static LhaStatus Ok() { return {}; }
    static LhaStatus Fail(LhaError e, std::string d) { return {e, std::move(d)}; }
};

const char* LhaErrorName(LhaError error);

}  // namespace orvekan
