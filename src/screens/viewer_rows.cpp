/*
 * Reads the headers of a folder's files for the viewer grid. ListContainersInBatches splits the
 * names into chunks of kChunkFiles, and worker threads pull chunks and run LookAt on each file.
 * Meanwhile the calling thread waits for the chunks in order, filters the rows by recipient and
 * delivers them in batches. It also records a memo for each file, so a later listing of the same
 * folder can skip files that have not changed. ListContainers collects everything into one vector,
 * and CreatedSortKey, CompareForList and LessForList supply the grid's ordering.
 */
#include "screens/viewer_rows.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/container.h"
#include "engine/age_pipelines.h"
#include "engine/folder_header_reader.h"
#include "screens/selected_files.h"
#include "screens/viewer_age_rows.h"

namespace orvekan {

std::vector<ViewerRow> ListContainers(const std::string& directory,
                                      const std::vector<std::string>& names,
                                      const std::string& recipientFilter) {
    std::vector<ViewerRow> rows;
    // A batch size of names.size()+1 can never be reached inside the loop, so every row arrives in
    // the single final delivery.
    ListContainersInBatches({directory, names, recipientFilter, nullptr, nullptr}, names.size() + 1,
                            [&](std::vector<ViewerRow>&& batch) {
                                rows.insert(rows.end(), std::make_move_iterator(batch.begin()),
                                            std::make_move_iterator(batch.end()));
                            });
    return rows;
}

namespace {

// Files are handed to the reading threads this many at a time.
constexpr size_t kChunkFiles = 128;

// What one look at `name` finds; false when the file is gone. A file seen before is read again
// only when its size or time changed; a file not seen before is opened straight away, its
// stamp taken from the open file.
bool LookAt(const FolderHeaderReader& folder, const std::string& directory, const std::string& name,
            const ViewerMemory* previous, const AgeIdentities& identities, ViewerFileMemo& memo,
            bool& read) {
    // `read` stays false when a memo is reused, so headersRead counts only the files actually
    // opened.
    read = false;
    if (previous) {
        const auto it = previous->files.find(name);
        if (it != previous->files.end()) {
            FileStamp stamp;
            // A known file that can no longer be stamped counts as gone.
            if (!folder.Stamp(name, stamp)) return false;
            // Both the size and the nanosecond modification time must match for the earlier memo,
            // row included, to be reused; any difference falls through to a fresh read.
            if (it->second.size == stamp.size && it->second.mtimeNs == stamp.mtimeNs) {
                memo = it->second;
                return true;
            }
        }
    }
    HeaderLook look = folder.Read(name);
    if (!look.present) return false;
    read = true;
    memo.size = look.stamp.size;
    memo.mtimeNs = look.stamp.mtimeNs;
    const ContainerHeader& header = look.header;
    // Binary and text containers take their columns from the header; any other file is tried as an
    // age file.
    memo.container = look.kind == kContainerBinary || look.kind == kContainerText;
    if (memo.container) {
        memo.row = {name,          header.sourceName, header.title,       header.fromName,
                    header.toName, header.createdDate, header.createdTime};
        memo.row.createdKey = CreatedSortKey(header.createdDate, header.createdTime);
        memo.toPublicPassword = header.toPublicPassword;
    } else if (StartsLikeAgeFile(look.prefix)) {
        AgeFileSummary summary;
        // An age file that fails to probe, or any other file, is left with container and age both
        // false: it is found and remembered, but never shown.
        if (ProbeAgeFile(JoinDirectory(directory, name), &identities, summary) == AgeStatus::kOk) {
            memo.age = true;
            memo.ageForIdentity = summary.forIdentity;
            memo.row = AgeViewerRow(name, memo.size, summary);
        }
    }
    // Here true means only that the file exists.
    return true;
}

}  // namespace

ViewerListing ListContainersInBatches(const ViewerListingRequest& request, size_t batchRows,
                                      const std::function<void(std::vector<ViewerRow>&&)>& deliver) {
    ViewerListing listing;
    listing.memory.directory = request.directory;
    listing.memory.identities = IdentitiesKey(request.identities);
    // The earlier memory is used only for the same folder and the same identity keys, because an
    // age file's forIdentity answer depends on those keys.
    const ViewerMemory* previous = request.previous &&
                                           request.previous->directory == request.directory &&
                                           request.previous->identities == listing.memory.identities
                                       ? request.previous
                                       : nullptr;
    AgeIdentities identities;
    if (request.identities) identities.keys = *request.identities;
    // A null flag means the listing cannot be cancelled.
    auto cancelled = [&] { return request.cancelled && request.cancelled->load(std::memory_order_relaxed); };
    const std::vector<std::string>& names = request.names;
    // Rounded up: 300 names give 3 chunks, of 128, 128 and 44 files.
    const size_t chunks = (names.size() + kChunkFiles - 1) / kChunkFiles;

    // The readers take chunks in order and fill their slots; this thread hands the rows on
    // chunk by chunk, in the order of `names`.
    const FolderHeaderReader folder(request.directory);
    std::vector<ViewerFileMemo> memos(names.size());
    // char is used instead of vector<bool>, so threads writing neighbouring slots touch separate
    // bytes rather than shared bits.
    std::vector<char> found(names.size(), 0);
    std::vector<char> readHere(names.size(), 0);
    std::vector<char> chunkDone(chunks, 0);
    std::atomic<size_t> nextChunk{0};
    std::mutex mutex;
    std::condition_variable chunkReady;
    auto read = [&] {
        for (;;) {
            // fetch_add hands each chunk to exactly one reader, and chunks are claimed in
            // ascending order.
            const size_t chunk = nextChunk.fetch_add(1);
            if (chunk >= chunks) return;
            const size_t end = std::min(names.size(), (chunk + 1) * kChunkFiles);
            // A cancel leaves the rest of the chunk unread but still marks the chunk done, which
            // releases the wait below.
            for (size_t i = chunk * kChunkFiles; i < end && !cancelled(); ++i) {
                bool wasRead = false;
                found[i] = LookAt(folder, request.directory, names[i], previous, identities, memos[i], wasRead);
                readHere[i] = wasRead;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                chunkDone[chunk] = 1;
            }
            chunkReady.notify_all();
        }
    };
    std::vector<std::thread> readers;
    // Between 1 and the number of chunks: 300 names with 8 threads requested give 3 threads. With
    // no names there are 0 chunks, so the one thread returns at once.
    const unsigned threads = std::max(1u, std::min<unsigned>(request.threads, static_cast<unsigned>(chunks)));
    for (unsigned t = 0; t < threads; ++t) readers.emplace_back(read);

    listing.memory.files.reserve(names.size());
    std::vector<ViewerRow> batch;
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Waits for this chunk only. Later chunks may already be done, but rows are handed on
            // strictly in the order of `names`.
            chunkReady.wait(lock, [&] { return chunkDone[chunk] != 0; });
        }
        // On a cancel, this chunk's slots are not read; the readers are still joined below before
        // returning.
        if (cancelled()) break;
        const size_t end = std::min(names.size(), (chunk + 1) * kChunkFiles);
        for (size_t i = chunk * kChunkFiles; i < end; ++i) {
            if (!found[i]) continue;
            listing.headersRead += readHere[i] ? 1 : 0;
            ViewerFileMemo& memo = memos[i];
            // kAllRecipients keeps every row. Otherwise a container is kept when its
            // toPublicPassword equals the filter, and an age file only when it is addressed to one
            // of the identities.
            const bool wanted = request.recipientFilter == kAllRecipients ||
                                (memo.container ? request.recipientFilter == memo.toPublicPassword
                                                : memo.ageForIdentity);
            if ((memo.container || memo.age) && wanted) {
                // The row is copied because the memo, row included, moves into the memory below.
                batch.push_back(memo.row);
                if (batch.size() >= batchRows) {
                    deliver(std::move(batch));
                    batch.clear();
                }
            }
            // Every found file is remembered, shown or not, so the next listing can skip it if it
            // is unchanged; files not found are left out and will be read afresh.
            listing.memory.files.emplace(names[i], std::move(memo));
        }
    }
    // Joining before any return keeps the readers from outliving memos, found and the other locals
    // they write to.
    for (std::thread& t : readers) t.join();
    // A cancelled listing returns without its last partial batch and with complete left false; its
    // memory covers only the chunks already handed on.
    if (cancelled()) return listing;
    if (!batch.empty()) deliver(std::move(batch));
    listing.complete = true;
    return listing;
}

// The public keys are concatenated in list order. A null list and an empty list both give an empty
// key.
std::string IdentitiesKey(const std::vector<AgeIdentity>* identities) {
    std::string key;
    if (!identities) return key;
    for (const AgeIdentity& identity : *identities) {
        key.append(reinterpret_cast<const char*>(identity.recipient().publicKey.data()),
                   identity.recipient().publicKey.size());
    }
    return key;
}

namespace {

// Up to three numbers of `text`, separated by anything else.
int ReadNumbers(const std::string& text, int64_t (&numbers)[3]) {
    int count = 0;
    bool inNumber = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!inNumber) {
                // Reading stops at a fourth number, so "2024/03/15/7" yields 3.
                if (count == 3) break;
                numbers[count++] = 0;
                inNumber = true;
            }
            // Digits stop being added once the value reaches 100000, so a long run of digits stays
            // at most 999999 instead of overflowing.
            if (numbers[count - 1] < 100000) numbers[count - 1] = numbers[count - 1] * 10 + (c - '0');
        } else {
            inNumber = false;
        }
    }
    return count;
}

}  // namespace

int64_t CreatedSortKey(const std::string& date, const std::string& time) {
    int64_t d[3] = {0, 0, 0};
    // A date needs all three numbers, read as year, month and day; fewer gives -1.
    if (ReadNumbers(date, d) != 3) return -1;
    int64_t year = d[0];
    // A two-digit year is expanded: 85 becomes 1985, 24 becomes 2024.
    if (year < 100) year += year >= 80 ? 1900 : 2000;
    if (year > 9999 || d[1] > 12 || d[2] > 31) return -1;
    int64_t t[3] = {0, 0, 0};
    // The time may have fewer numbers, and missing parts stay 0. Out-of-range parts are clamped,
    // so 25:70 becomes 23:59:00.
    ReadNumbers(time, t);
    const int64_t hour = t[0] > 23 ? 23 : t[0];
    const int64_t minute = t[1] > 59 ? 59 : t[1];
    const int64_t second = t[2] > 59 ? 59 : t[2];
    // The key reads as the digits YYYYMMDDhhmmss, so numeric order is date order: 2024/3/15
    // 9:05:07 gives 20240315090507.
    return ((((year * 100 + d[1]) * 100 + d[2]) * 100 + hour) * 100 + minute) * 100 + second;
}

int CompareForList(const std::string& a, const std::string& b) {
    // ASCII only: the bytes of other characters keep their order whatever the locale.
    const auto fold = [](char c) -> unsigned {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned ca = fold(a[i]);
        const unsigned cb = fold(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // On a common prefix the shorter string comes first: "ab" before "abc".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

bool LessForList(const std::string& a, const std::string& b) {
    const int c = CompareForList(a, b);
    // Strings equal apart from case fall back to byte order, so "ABC" comes before "abc" and two
    // distinct strings never tie.
    return c != 0 ? c < 0 : a < b;
}

}  // namespace orvekan
