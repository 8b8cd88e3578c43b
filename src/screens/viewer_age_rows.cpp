#include "screens/viewer_age_rows.h"

#include <cstdio>
#include <iterator>

#include "common/file_name.h"
#include "engine/age_armour.h"
#include "engine/age_header.h"
#include "screens/widget_support.h"

namespace orvekan {

bool StartsLikeAgeFile(std::string_view start) {
    // As the decryption screen recognises them: the armour may follow blank lines, within the
    // first 256 bytes.
    start = start.substr(0, 256);
    if (start.starts_with(kAgeMagic)) return true;
    const size_t first = start.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && start.substr(first).starts_with(kAgeArmourBegin);
}

std::string SizeText(int64_t bytes) { return ByteSizeText(bytes < 0 ? 0 : static_cast<uint64_t>(bytes), 100.0); }

ViewerRow AgeViewerRow(const std::string& name, int64_t size, const AgeFileSummary& summary) {
    ViewerRow row;
    row.fileName = name;
    if (EqualsIgnoreAsciiCase(PathExt(name), ".age") && name.size() > 4) {
        row.sourceName = name.substr(0, name.size() - 4);
    }
    // Short enough for the columns' widths.
    row.title = "age形式 " + SizeText(size);
    if (summary.forIdentity) {
        row.toName = summary.recipients <= 1
                         ? std::string("あなた")
                         : "あなた他" + std::to_string(summary.recipients - 1) + "人";
    } else if (summary.passphrase) {
        row.toName = "パスフレーズ";
    } else {
        row.toName = "他の" + std::to_string(summary.recipients) + "人";
    }
    row.createdKey = -1;  // an age file carries no date
    return row;
}

}  // namespace orvekan
