#include "engine/output_names.h"

#include "common/cp932.h"
#include "common/file_io.h"
#include "common/file_name.h"

namespace orvekan {

SettledName SettleOutputName(const std::string& directory, const std::string& base,
                             const std::string& ext, UserPrompt& prompt) {
    SettledName result;
    const std::string candidate = directory + base + ext;
    if (!FileExists(candidate)) {
        result.path = candidate;
        result.base = base;
        return result;
    }
    const PromptMessage overwrite{"出力場所に、既に '" + base + ext + "' が存在しています｡\n\r 上書きしますか？",
                                  "確認", PromptIcon::Question, PromptButtons::OkCancel};
    if (prompt.Show(overwrite) == PromptAnswer::Ok) {
        result.path = candidate;
        result.base = base;
        return result;
    }
    for (int n = 0; n <= 9; ++n) {
        const std::string numbered = base + std::to_string(n);
        if (FileExists(directory + numbered + ext)) continue;
        const PromptMessage rename{"出力ファイル名を '" + numbered + ext + "' に変更しますか？", "確認",
                                   PromptIcon::Question, PromptButtons::OkCancel};
        if (prompt.Show(rename) != PromptAnswer::Ok) return result;
        result.path = directory + numbered + ext;
        result.base = numbered;
        result.renamed = true;
        return result;
    }
    return result;
}

SettledName BuildOutputName(const std::string& directory, const std::string& source,
                            const std::string& extension, UserPrompt& prompt) {
    std::string name(PathBase(source));
    if (size_t tilde = name.find('~'); tilde != std::string::npos) name.erase(tilde, 1);
    name = Utf8TruncateToCp932Bytes(name, kMaxBaseBytes);
    return SettleOutputName(WithTrailingSlash(directory), name, extension, prompt);
}

std::string ResolveOutputName(const std::string& directory, const std::string& originalName,
                              UserPrompt& prompt, bool& renameOnExtract) {
    renameOnExtract = false;
    const std::string_view name = PathName(originalName);
    // The name comes from a received header: one that would name the directory itself or its
    // parent is never used.
    if (name.empty() || name == "." || name == "..") return {};
    SettledName settled = SettleOutputName(WithTrailingSlash(directory), std::string(PathBase(name)),
                                           std::string(PathExt(name)), prompt);
    renameOnExtract = settled.renamed;
    return settled.path;
}

std::string StoredSourceName(std::string_view inputPath) {
    const std::string_view name = PathName(inputPath);
    return Utf8TruncateToCp932Bytes(PathBase(name), kMaxBaseBytes) + std::string(PathExt(name));
}

}  // namespace orvekan
