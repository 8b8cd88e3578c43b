#include "archiver/archiver_command.h"

namespace orvekan {

int RunArchiverCommand(const std::string&) { return 1; }

}  // namespace orvekan
