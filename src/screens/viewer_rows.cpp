#include "screens/viewer_rows.h"

#include "engine/container.h"
#include "screens/selected_files.h"

namespace orvekan {

std::vector<ViewerRow> ListContainers(const std::string& directory,
                                      const std::vector<std::string>& names,
                                      const std::string& recipientFilter) {
    std::vector<ViewerRow> rows;
    for (const std::string& name : names) {
        ContainerHeader header;
        const int kind = ReadContainerHeader(JoinDirectory(directory, name), header);
        if (kind != kContainerBinary && kind != kContainerText) continue;
        if (recipientFilter != kAllRecipients && recipientFilter != header.toPublicPassword) continue;
        rows.push_back({name, header.sourceName, header.title, header.fromName, header.toName,
                        header.createdDate, header.createdTime});
    }
    return rows;
}

}  // namespace orvekan
