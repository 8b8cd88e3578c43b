// Age files among the viewer's rows: what can be told of them without a key (the size, how many
// recipients, whether the person's own identity is one of them) in the columns of a container's
// header values, the columns that have no meaning for them left empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/age_pipelines.h"
#include "screens/viewer_rows.h"

namespace orvekan {

// The first bytes of a file are those of an age file: the version line, or the armour's first
// line after blank lines.
bool StartsLikeAgeFile(std::string_view start);

// The row of the age file `name` of `size` bytes: the original name is the name without
// ".age", the title column tells the format and the size, the recipient column whether the
// file is addressed to the person ("あなた", "あなた他2人", "他の3人", "パスフレーズ").
ViewerRow AgeViewerRow(const std::string& name, int64_t size, const AgeFileSummary& summary);

// "512 バイト", "12.1 KB", "345 MB".
std::string SizeText(int64_t bytes);

}  // namespace orvekan
