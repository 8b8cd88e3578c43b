/*
 * Gives the name a container stores for its input: only the base is cut to kMaxBaseBytes, and the
 * extension is appended afterwards without counting toward that limit.
 */
#include "engine/output_names.h"

#include "common/cp932.h"
#include "common/file_name.h"

namespace orvekan {

std::string StoredSourceName(std::string_view inputPath) {
    const std::string_view name = PathName(inputPath);
    return Utf8TruncateToCp932Bytes(PathBase(name), kMaxBaseBytes) + std::string(PathExt(name));
}

}  // namespace orvekan
