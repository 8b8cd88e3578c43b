// What the person is told about a run of the pipelines, shared by the command-line tool and the
// windows: the engine reports statuses and facts, these put them into words.
#pragma once

#include <optional>
#include <string>

#include "common/user_prompt.h"
#include "engine/container.h"
#include "engine/pipelines.h"

namespace orvekan {

// Two outcomes of either pipeline, each followed by the file.
inline constexpr const char* kDiskFullText = "ディスクの空き容量が足りません。";
inline constexpr const char* kInputChangedText =
    "読み込み中にファイルが変更されたため、元のファイルは削除しませんでした。";

// What the person is told about a decryption that ran and ended with `status`, or nullopt when
// there is nothing to tell (a success, or a stop, which is told with the other files of its
// run; a file that is no container is told by the caller).
std::optional<PromptMessage> DecryptStatusMessage(DecryptStatus status, const std::string& inputPath,
                                                  const std::string& outputPath);

// The note for a file whose name alone was removed (ShredResult::kNameOnlyRemoved).
std::string NameOnlyRemovedMessage(const std::string& path);

// Why a header cannot be built (CheckHeaderFields failed), naming the field at fault.
std::string HeaderProblemText(const HeaderCheck& check);

}  // namespace orvekan
