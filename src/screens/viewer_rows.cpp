#include "screens/viewer_rows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "engine/container.h"
#include "screens/selected_files.h"

namespace orvekan {

std::vector<ViewerRow> ListContainers(const std::string& directory,
                                      const std::vector<std::string>& names,
                                      const std::string& recipientFilter) {
    std::vector<ViewerRow> rows;
    ListContainersInBatches({directory, names, recipientFilter, nullptr, nullptr}, names.size() + 1,
                            [&](std::vector<ViewerRow>&& batch) {
                                rows.insert(rows.end(), std::make_move_iterator(batch.begin()),
                                            std::make_move_iterator(batch.end()));
                            });
    return rows;
}

ViewerListing ListContainersInBatches(const ViewerListingRequest& request, size_t batchRows,
                                      const std::function<void(std::vector<ViewerRow>&&)>& deliver) {
    ViewerListing listing;
    listing.memory.directory = request.directory;
    const ViewerMemory* previous =
        request.previous && request.previous->directory == request.directory ? request.previous
                                                                             : nullptr;
    std::vector<ViewerRow> batch;
    for (const std::string& name : request.names) {
        if (request.cancelled && request.cancelled->load(std::memory_order_relaxed)) return listing;
        const std::string path = JoinDirectory(request.directory, name);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        ViewerFileMemo memo;
        memo.size = st.st_size;
        memo.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        const ViewerFileMemo* known = nullptr;
        if (previous) {
            const auto it = previous->files.find(name);
            if (it != previous->files.end() && it->second.size == memo.size &&
                it->second.mtimeNs == memo.mtimeNs) {
                known = &it->second;
            }
        }
        if (known) {
            memo = *known;
        } else {
            ContainerHeader header;
            const int kind = ReadContainerHeader(path, header);
            ++listing.headersRead;
            memo.container = kind == kContainerBinary || kind == kContainerText;
            if (memo.container) {
                memo.row = {name,          header.sourceName,  header.title,
                            header.fromName, header.toName,    header.createdDate,
                            header.createdTime};
                memo.toPublicPassword = header.toPublicPassword;
            }
        }
        if (memo.container &&
            (request.recipientFilter == kAllRecipients || request.recipientFilter == memo.toPublicPassword)) {
            batch.push_back(memo.row);
            if (batch.size() >= batchRows) {
                deliver(std::move(batch));
                batch.clear();
            }
        }
        listing.memory.files.emplace(name, std::move(memo));
    }
    if (!batch.empty()) deliver(std::move(batch));
    listing.complete = true;
    return listing;
}

namespace {

// Up to three numbers of `text`, separated by anything else.
int ReadNumbers(const std::string& text, int64_t (&numbers)[3]) {
    int count = 0;
    bool inNumber = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!inNumber) {
                if (count == 3) break;
                numbers[count++] = 0;
                inNumber = true;
            }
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
    if (ReadNumbers(date, d) != 3) return -1;
    int64_t year = d[0];
    if (year < 100) year += year >= 80 ? 1900 : 2000;
    if (year > 9999 || d[1] > 12 || d[2] > 31) return -1;
    int64_t t[3] = {0, 0, 0};
    ReadNumbers(time, t);
    const int64_t hour = t[0] > 23 ? 23 : t[0];
    const int64_t minute = t[1] > 59 ? 59 : t[1];
    const int64_t second = t[2] > 59 ? 59 : t[2];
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
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

bool LessForList(const std::string& a, const std::string& b) {
    const int c = CompareForList(a, b);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace orvekan
