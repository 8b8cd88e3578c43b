/*
 * Implements the byte sources that feed an age file's layers: one reads a file and counts what it
 * has taken, one serves bytes from memory, and one serves bytes already peeked from a file's start
 * before going on to the rest. ReadFull loops over any of them until a request is filled or the
 * source stops, and failure() tells an end apart from a broken read.
 */
#include "engine/age_source.h"

#include <algorithm>
#include <cstring>

#include "common/file_io.h"

namespace orvekan {

const char* AgeStatusName(AgeStatus status) {
    switch (status) {
        case AgeStatus::kOk: return "success";
        case AgeStatus::kNoMatch: return "no match";
        case AgeStatus::kHeaderFailure: return "header failure";
        case AgeStatus::kHmacFailure: return "HMAC failure";
        case AgeStatus::kPayloadFailure: return "payload failure";
        case AgeStatus::kArmourFailure: return "armor failure";
        case AgeStatus::kReadFailed: return "read failed";
        case AgeStatus::kWriteFailed: return "write failed";
        case AgeStatus::kCannotOpen: return "cannot open";
        case AgeStatus::kCannotCreate: return "cannot create";
        case AgeStatus::kNoRecipients: return "no recipients";
        case AgeStatus::kBadRecipient: return "bad recipient";
        case AgeStatus::kKeyDerivation: return "key derivation failed";
        case AgeStatus::kCancelled: return "cancelled";
        case AgeStatus::kInputChanged: return "input changed";
        case AgeStatus::kDiskFull: return "disk full";
    }
    // Reached only for a value outside the enum's listed cases.
    return "unknown";
}

size_t AgeFileSource::Read(uint8_t* dst, size_t n) {
    const size_t got = in_.Read(dst, n);
    // Counts only bytes actually delivered, so consumed() tells how far into the file reading has
    // gone.
    consumed_ += got;
    return got;
}

AgeStatus AgeFileSource::failure() const {
    return in_.Failed() ? AgeStatus::kReadFailed : AgeStatus::kOk;
}

size_t AgeMemorySource::Read(uint8_t* dst, size_t n) {
    const size_t got = std::min(n, data_.size());
    if (got != 0) std::memcpy(dst, data_.data(), got);
    // Advances the view, so an exhausted source returns 0 on every later call.
    data_.remove_prefix(got);
    return got;
}

size_t AgePrefixedSource::Read(uint8_t* dst, size_t n) {
    size_t got = std::min(n, prefix_.size());
    if (got != 0) std::memcpy(dst, prefix_.data(), got);
    prefix_.remove_prefix(got);
    // For example, with 4 prefix bytes left and n = 10, copies 4 here and asks the rest for 6.
    if (got < n) got += rest_.Read(dst + got, n - got);
    return got;
}

size_t ReadFull(AgeSource& source, uint8_t* dst, size_t n) {
    size_t done = 0;
    while (done < n) {
        const size_t got = source.Read(dst + done, n - done);
        // A zero read ends the loop, so a short total means end or failure, which callers check
        // through failure().
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace orvekan
