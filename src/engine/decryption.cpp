#include "engine/pipelines.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "archiver/archiver_command.h"
#include "common/byte_order.h"
#include "common/cp932.h"
#include "common/dos_time.h"
#include "common/file_io.h"
#include "common/file_name.h"
#include "engine/armour.h"
#include "engine/password.h"
#include "engine/shredding.h"
#include "engine/work_files.h"
#include "engine/wrapping.h"

namespace orvekan {
namespace {

constexpr size_t kDataChunkBase = 30;

bool AcceptedVersion(const std::string& tag) {
    return tag == "QX:Ver.01.01" || tag == "QX:Ver.01.02" || tag == "QX:Ver.02.01";
}

// Deciphers the first-layer container `source` into `target`, checking both trailer sums.
// Returns 0, 2 (a sum differs), 4 (no complete container), -1 or -2. The target is created only
// once the container has been found whole, so a broken file never truncates an existing one.
DecryptStatus DecipherFirstLayer(const std::string& source, const std::string& target, const BaseKey& key,
                       int32_t fileDateTime, bool restoreDate) {
    InFile in;
    if (!in.Open(source)) return DecryptStatus::kCannotOpen;
    const int64_t length = in.Size();
    // Magic, header block and trailer must all be there; a shorter file is cut.
    if (length < static_cast<int64_t>(kContainerOverhead)) return DecryptStatus::kBadContainer;
    const int64_t trailerStart = length - static_cast<int64_t>(kTrailerSize);

    uint8_t trailer[kTrailerSize];
    if (!in.Seek(trailerStart) || in.Read(trailer, kTrailerSize) != kTrailerSize) {
        return DecryptStatus::kCannotOpen;
    }
    const int32_t headerChecksum = LoadLeS32(trailer + 13);
    const int32_t totalChecksum = LoadLeS32(trailer + 17);

    uint8_t work[kWorkBufferSize] = {};
    if (!in.Seek(0) || in.Read(work, 4) != 4) return DecryptStatus::kCannotOpen;
    if (std::memcmp(work, kContainerMagic.data(), 4) != 0) return DecryptStatus::kBadContainer;
    if (in.Read(work, kHeaderBlockSize) != kHeaderBlockSize) return DecryptStatus::kBadContainer;

    OutFile out;
    if (!out.Create(target)) return DecryptStatus::kCannotCreate;
    const size_t chunkLength = KeySpread(key) + kDataChunkBase;
    int32_t total = CombineChecksum(0, DecipherBuffer(kHeaderBlockSize, work, ChunkKey(key, 0)));
    const int32_t headerSum = total;
    int64_t position = 4 + static_cast<int64_t>(kHeaderBlockSize);
    for (uint32_t i = 1; position < trailerStart && !out.Failed(); ++i) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(chunkLength, trailerStart - position));
        if (in.Read(work, n) != n) break;
        total = CombineChecksum(total, DecipherBuffer(static_cast<uint16_t>(n), work, ChunkKey(key, i)));
        out.Write(work, n);
        position += static_cast<int64_t>(n);
    }
    const bool readFailed = in.Failed() || position < trailerStart;
    in.Close();
    if (!out.Close() || readFailed) {
        out.Discard(target);
        return readFailed ? DecryptStatus::kCannotOpen : DecryptStatus::kCannotCreate;
    }
    if (restoreDate) SetFileDosDateTime(target, static_cast<uint32_t>(fileDateTime));
    return headerSum == headerChecksum && total == totalChecksum ? DecryptStatus::kOk : DecryptStatus::kTampered;
}

// Moves the one extracted file to the output path the user approved. Across file systems the
// data is copied and the extracted copy shredded.
bool MoveIntoPlace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    InFile in;
    OutFile out;
    if (!in.Open(from) || !out.Create(to)) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = in.Read(buffer, sizeof buffer)) > 0) {
        if (!out.Write(buffer, n)) break;
    }
    const bool ok = !in.Failed() && out.Close();
    if (!ok) {
        out.Discard(to);
        return false;
    }
    struct stat st {};
    if (::stat(from.c_str(), &st) == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    }
    ShredFile(0, from);
    return true;
}

// Removes the private extraction folder and whatever an archive put there.
void ClearExtractDir(const std::string& dir) {
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = dir + name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                ShredFile(0, path);
            } else if (S_ISDIR(st.st_mode)) {
                ClearExtractDir(path + "/");
            } else {
                ::unlink(path.c_str());
            }
        }
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

// Extracts the archive into a private folder of its own and moves the single regular file it
// holds to `outputPath`. Whatever names, paths or number of entries the archive claims, nothing
// but `outputPath` is written outside that folder.
bool ExtractSingleEntry(const std::string& programDir, const std::string& archive,
                        const std::string& outputPath) {
    const std::string dir = programDir + "extract/";
    ClearExtractDir(dir);
    if (::mkdir(dir.c_str(), 0700) != 0) return false;
    bool ok = RunArchiverCommand("e \"" + archive + "\" \"" + dir + "\"") == 0;
    std::string found;
    int entries = 0;
    if (ok) {
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                ++entries;
                found = dir + name;
            }
            ::closedir(d);
        }
        struct stat st {};
        ok = entries == 1 && ::lstat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
             MoveIntoPlace(found, outputPath);
    }
    ClearExtractDir(dir);
    return ok;
}

}  // namespace

ProbeStatus ProbeContainer(const std::string& path, ContainerSummary& summary) {
    summary = ContainerSummary{};
    summary.header.sourceName = std::string(PathName(path));
    const int result = ReadContainerHeader(path, summary.header, &summary.key);
    if (result == -1) return ProbeStatus::kCannotOpen;
    if (result != kContainerBinary && result != kContainerText) {
        summary.header.sourceName = std::string(PathName(path));
        return ProbeStatus::kNotContainer;
    }
    summary.kind = result == kContainerBinary ? kKindBinary : kKindArmoured;
    return AcceptedVersion(summary.header.versionTag) ? ProbeStatus::kOk : ProbeStatus::kBadVersion;
}

DecryptStatus DecryptContainer(const PipelineContext& context, int kind, bool compressed,
                               bool /*renameOnExtract*/, const std::string& inputPath,
                               const std::string& outputPath, const std::string& publicPassword,
                               const BaseKey& key, const int32_t& fileDateTime) {
    std::string source = inputPath;
    const std::string decoded = context.programDir + "temp1.cry";
    if (kind == kKindArmoured) {
        if (!PrepareWorkFile(decoded)) return DecryptStatus::kCannotCreate;
        const int status = ReadArmour(inputPath, decoded, kArmourFileMode);
        if (status != 0) {
            if (FileExists(decoded)) ShredFile(0, decoded);
            return static_cast<DecryptStatus>(status);
        }
        source = decoded;
    }
    const std::string unwrapped = context.programDir + "temp2.cry";
    const int unwrapStatus =
        PrepareWorkFile(unwrapped) ? UnwrapContainer(source, unwrapped, publicPassword)
                                   : static_cast<int>(DecryptStatus::kCannotCreate);
    if (kind == kKindArmoured) ShredFile(0, decoded);
    if (unwrapStatus != 0) {
        if (FileExists(unwrapped)) ShredFile(0, unwrapped);
        return static_cast<DecryptStatus>(unwrapStatus);
    }

    const std::string archive = context.programDir + "temp.lzh";
    const std::string target = compressed ? archive : outputPath;
    if (compressed && !PrepareWorkFile(archive)) {
        ShredFile(0, unwrapped);
        return DecryptStatus::kCannotCreate;
    }
    DecryptStatus status = DecipherFirstLayer(unwrapped, target, key, fileDateTime, !compressed);
    ShredFile(0, unwrapped);
    if (!compressed) return status;
    if (status != DecryptStatus::kOk && status != DecryptStatus::kTampered) {
        if (FileExists(archive)) ShredFile(0, archive);
        return status;
    }
    // A numbered output name needs no renaming inside the archive: the one entry is moved to
    // the approved output path, whatever name it carries.
    // The archive entry carries the plain file's own date, which extraction restores; the
    // header's date is that of the archive.
    if (!ExtractSingleEntry(context.programDir, archive, outputPath)) status = DecryptStatus::kExtractFailed;
    ShredFile(0, archive);
    return status;
}

DecryptionRun RunDecryption(const PipelineContext& context, const ContainerSummary& summary,
                            int& passwordFailures,
                            const std::string& inputPath, const std::string& outputPath,
                            const std::string& privatePassword, UserPrompt& prompt) {
    DecryptionRun run;
    auto error = [&](const std::string& text, PromptIcon icon, const char* caption = "エラー") {
        prompt.Show(PromptMessage{text, caption, icon, PromptButtons::Ok});
    };
    if (inputPath.empty()) {
        error("入力ファイルの指定がありません！", PromptIcon::Question);
        run.status = RunStatus::kMissingPath;
        return run;
    }
    if (outputPath.empty()) {
        error("出力ファイルの指定がありません！", PromptIcon::Question);
        run.status = RunStatus::kMissingPath;
        return run;
    }
    if (DerivePassword(0, privatePassword) != summary.header.toPublicPassword ||
        privatePassword.size() != kPasswordLength) {
        error("パスワードが違います。", PromptIcon::Question);
        run.passwordRejected = true;
        if (++passwordFailures >= 5) {
            run.clearScreen = true;
            passwordFailures = 0;
        }
        run.status = RunStatus::kWrongPassword;
        return run;
    }
    passwordFailures = 0;
    run.status = RunStatus::kRan;
    run.decryptStatus = DecryptContainer(context, summary.kind, summary.header.compressed, summary.renameOnExtract != 0,
                                  inputPath, outputPath, summary.header.toPublicPassword,
                                  summary.key, summary.header.fileDateTime);
    switch (run.decryptStatus) {
        case DecryptStatus::kTampered:
            error("暗号化ファイルが改ざんされている可能性があります。\r\n'" + inputPath + "'",
                  PromptIcon::Exclamation, "注意");
            break;
        case DecryptStatus::kExtractFailed:
            error("圧縮ファイルの解凍に失敗しました。\r\n'" + inputPath + "'", PromptIcon::Question);
            break;
        case DecryptStatus::kBadContainer:
            error("暗号化ファイルではありません｡\r\n'" + inputPath + "'", PromptIcon::Question);
            break;
        default:
            if (static_cast<int>(run.decryptStatus) < 0) {
                error("ファイルのオープンエラーにより復号化できません。", PromptIcon::Exclamation);
            }
            break;
    }
    return run;
}

}  // namespace orvekan
