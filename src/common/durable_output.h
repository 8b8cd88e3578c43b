// The one way the program puts a file on the disk: every output, container, armour, decrypted
// or extracted file, settings file, address book and mail work file.
//
// The data is written into a fresh file in the final folder, named ".orvekan-part-" and twelve
// random letters or digits, created exclusively (an existing name or a symbolic link planted
// there is never opened), readable by its owner only, and written only through the descriptor
// that created it. Commit() puts the data on the disk, gives the file its final permissions,
// renames it onto the final name (a link found there is replaced, never followed) and puts the
// folder entry on the disk: only then is the output there, and only then may an input be
// removed. A failure or an interrupt leaves the final name as it was. A SIGKILL or a power loss
// can leave a staged file (private to its owner); the next output made in that folder removes
// the owner's leftovers first, since one run at a time holds the data folder's lock.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_io.h"
#include "common/interrupt_cleanup.h"

namespace orvekan {

enum class DurableError {
    kNone,
    kCannotCreate,  // the folder cannot be opened or the staged file cannot be made
    kCannotWrite,   // a write, the sync or the permissions failed
    kDiskFull,      // the disk or the user's quota is full (ENOSPC, EDQUOT), at any step
    kCannotCommit,  // the rename or the sync of the folder failed
};

class DurableOutput {
public:
    static constexpr std::string_view kStagedPrefix = ".orvekan-part-";
    static constexpr size_t kStagedRandomLength = 12;

    DurableOutput() = default;
    ~DurableOutput();  // discards what was not committed
    DurableOutput(const DurableOutput&) = delete;
    DurableOutput& operator=(const DurableOutput&) = delete;

    // Creates the staged file in the folder of `finalPath` after removing the leftovers there.
    // False when the final name is taken by anything but a regular file or a symbolic link
    // (a device, FIFO, socket or folder is never replaced).
    // At Commit the file takes `finalMode`, or without one the permissions a new file gets
    // (0666 less the umask).
    bool Create(const std::string& finalPath, std::optional<mode_t> finalMode = std::nullopt);
    // Where the data goes; write nothing to the file by any other way.
    OutFile& file() { return out_; }
    const OutFile& file() const { return out_; }
    // The modification time the file takes when it is closed (after the last write).
    void SetModificationTime(time_t t) { modified_ = t; }
    // Writes what is buffered, sets the time, puts the data on the disk, gives the final
    // permissions and closes the file, still under its staged name. False when any step (or an
    // earlier write) failed.
    bool Close();
    // Close() when not done, then the rename onto the final name and the sync of the folder.
    // True only when the output is on the disk under its final name.
    bool Commit();
    // Removes the staged file; the final name is untouched.
    void Discard();

    // False when the folder's file system is known to have less than `bytes` free for this user.
    bool HasRoomFor(uint64_t bytes) const;

    DurableError error() const { return error_; }
    bool DiskFull() const { return error_ == DurableError::kDiskFull; }
    const std::string& finalPath() const { return finalPath_; }

private:
    bool Fail(DurableError error, int systemError);
    void ForgetStagedName();
    void ReleaseLock();

    std::string finalPath_;
    std::string finalName_;
    std::string stagedName_;
    int dirFd_ = -1;
    // A second descriptor of the staged file holding an exclusive flock from creation until
    // the rename or removal, so that another process's sweep leaves the file alone even while
    // the writing descriptor is already closed.
    int lockFd_ = -1;
    mode_t finalMode_ = 0600;
    std::optional<time_t> modified_;
    bool closed_ = false;
    DurableError error_ = DurableError::kNone;
    OutFile out_;
    CleanupRegistration cleanup_;  // an interrupted run leaves no staged file behind
};

// Whether `name` is one of our staged names, exactly.
bool IsStagedName(std::string_view name);

// Removes this user's regular files with a staged name from the folder open at `dirFd`, except
// the ones a living process is writing now (this one, or another that holds the file's lock).
// Returns how many were removed.
int RemoveStagedLeftovers(int dirFd);

// The permissions a new file gets: 0666 less the process's umask.
mode_t NewFileMode();

}  // namespace orvekan
