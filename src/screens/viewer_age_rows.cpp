#include "screens/viewer_age_rows.h"

#include "common/file_name.h"
#include "engine/age_armour.h"
#include "engine/age_header.h"

namespace orvekan {

bool StartsLikeAgeFile(std::string_view start) {
    // As the decryption screen recognises them: the armour may follow blank lines, within the
    // first 256 bytes.
    start = start.substr(0, 256);
    if (start.starts_with(kAgeMagic)) return true;
    const size_t first = start.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && start.substr(first).starts_with(kAgeArmourBegin);
}

std::string ByteCountText(int64_t bytes) {
    std::string digits = std::to_string(bytes < 0 ? 0 : bytes);
    for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits + " バイト";
}

ViewerRow AgeViewerRow(const std::string& name, int64_t size, const AgeFileSummary& summary) {
    ViewerRow row;
    row.fileName = name;
    if (EqualsIgnoreAsciiCase(PathExt(name), ".age") && name.size() > 4) {
        row.sourceName = name.substr(0, name.size() - 4);
    }
    row.title = std::string(summary.armoured ? "age形式 (テキスト)・" : "age形式・") + ByteCountText(size);
    const std::string count = "受取人 " + std::to_string(summary.recipients) + "人";
    if (summary.forIdentity) {
        row.toName = "あなた (" + count + ")";
    } else if (summary.passphrase) {
        row.toName = "パスフレーズ";
    } else {
        row.toName = "ほかの宛先 (" + count + ")";
    }
    row.createdKey = -1;  // an age file carries no date
    return row;
}

}  // namespace orvekan
