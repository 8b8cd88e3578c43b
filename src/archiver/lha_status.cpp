/*
 * Maps each LhaError to a short English name, which the command-line tool prints before the
 * detail.
 */
#include "archiver/lha_status.h"

namespace orvekan {

const char* LhaErrorName(LhaError error) {
    switch (error) {
        case LhaError::None: return "ok";
        case LhaError::BadCommand: return "bad command line";
        case LhaError::Io: return "input/output error";
        case LhaError::BadName: return "bad entry name";
        case LhaError::BadHeader: return "bad header";
        case LhaError::Truncated: return "archive cut short";
        case LhaError::BadData: return "bad data";
        case LhaError::UnsupportedMethod: return "unsupported method";
        case LhaError::TooLarge: return "too large";
        case LhaError::DiskFull: return "disk full";
        case LhaError::Unsupported: return "unsupported archive layout";
        case LhaError::Cancelled: return "cancelled";
    }
    // This is reached only for a value outside the listed enumerators, such as an integer cast to
    // LhaError.
    return "?";
}

}  // namespace orvekan
