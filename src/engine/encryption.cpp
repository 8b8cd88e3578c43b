#include "engine/pipelines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "archiver/archiver_command.h"
#include "common/dos_time.h"
#include "common/file_io.h"
#include "common/file_name.h"
#include "engine/armour.h"
#include "engine/output_names.h"
#include "engine/shredding.h"
#include "engine/work_files.h"
#include "engine/wrapping.h"

namespace orvekan {

EncryptStatus EncryptFile(const PipelineContext& context, const std::string& inputPath,
                          const std::string& binaryPath, const std::string& textPath,
                          const std::string& title, const std::string& fromName,
                          const std::string& toName, const std::string& toPublicPassword,
                          const std::string& signerPublicPassword, bool compress,
                          bool deleteInput) {
    const time_t now = context.testSeam.now.value_or(time(nullptr));
    ContainerHeader header;
    header.versionTag = std::string(kVersionTag);
    header.title = title;
    header.fromName = fromName;
    header.toName = toName;
    header.toPublicPassword = toPublicPassword;
    header.createdDate = ShortDateText(now);
    header.createdTime = LongTimeText(now);
    header.sourceName = StoredSourceName(inputPath);
    header.signerPublicPassword = signerPublicPassword;
    header.compressed = compress;
    WorkBuffer work{};
    const int fileDateTimeOffset = BuildHeaderBlock(header, work);
    if (fileDateTimeOffset < 0) return EncryptStatus::kHeaderInvalid;

    std::string payload = inputPath;
    const std::string archive = context.programDir + "temp.lzh";
    if (compress) {
        // A stale archive of an earlier failed run must not end up in this container.
        if (FileExists(archive)) ShredFile(0, archive);
        if (!PrepareWorkFile(archive)) return EncryptStatus::kCannotCreate;
        if (RunArchiverCommand("a \"" + archive + "\" \"" + inputPath + "\"") != 0) {
            ShredFile(0, archive);
            return EncryptStatus::kCompressFailed;
        }
        if (PathName(inputPath) != header.sourceName) {
            RunArchiverCommand("n \"" + archive + "\" *.* -gr" + header.sourceName);
        }
        // The header's date is the archive's: the time it was made.
        const struct timespec times[2] = {{now, 0}, {now, 0}};
        ::utimensat(AT_FDCWD, archive.c_str(), times, 0);
        payload = archive;
    }

    const std::string first = context.programDir + "temp1.cry";
    if (!PrepareWorkFile(first)) {
        if (compress) ShredFile(0, archive);
        return EncryptStatus::kCannotCreate;
    }
    const BaseKey* fixedKey = context.testSeam.baseKey ? &*context.testSeam.baseKey : nullptr;
    int status = WriteContainer(payload, first, work, static_cast<size_t>(fileDateTimeOffset), fixedKey);
    if (compress) ShredFile(0, archive);
    if (status != 0) {
        ShredFile(0, first);
        return static_cast<EncryptStatus>(status);
    }

    const std::string container = binaryPath.empty() ? context.programDir + "temp2.cry" : binaryPath;
    if (binaryPath.empty() && !PrepareWorkFile(container)) {
        ShredFile(0, first);
        return EncryptStatus::kCannotCreate;
    }
    status = WrapContainer(first, container, toPublicPassword);
    ShredFile(0, first);
    if (status != 0) {
        if (binaryPath.empty()) ShredFile(0, container);
        return static_cast<EncryptStatus>(status);
    }

    if (!textPath.empty()) {
        status = WriteArmour(container, textPath, ArmourHeading(title, toName, fromName), now);
        if (status == -3) status = static_cast<int>(EncryptStatus::kHeaderInvalid);
        if (binaryPath.empty()) ShredFile(0, container);
    }
    if (deleteInput && status == 0) ShredFile(0, inputPath);
    return static_cast<EncryptStatus>(status);
}

}  // namespace orvekan
