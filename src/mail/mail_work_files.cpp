#include "mail/mail_work_files.h"

#include <mutex>

#include "common/file_io.h"
#include "common/interrupt_cleanup.h"
#include "engine/shredding.h"
#include "screens/ui_seam.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

void Wipe(UiSeam& seam, const std::string& path) {
    if (!FileExists(path)) return;
    if (ShredFile(0, path) != ShredResult::kFailed) return;
    seam.Message("作業ファイルを消去できません。\r\n'" + path + "'", kCaptionError,
                 PromptIcon::Exclamation);
}

// Keeps one work file registered for the interrupt cleanup, at its path in the data folder in
// use (the registration moves when that folder changes).
class WorkFileRegistration {
public:
    std::string Path(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (path != path_) {
            registration_ = CleanupRegistration(path, CleanupAction::kShred);
            path_ = path;
        }
        return path;
    }

private:
    std::mutex mutex_;
    std::string path_;
    CleanupRegistration registration_;
};

WorkFileRegistration g_plain;
WorkFileRegistration g_cipher;

}  // namespace

std::string MailPlainPath() { return g_plain.Path(State().startup.programDir + kMailPlainFile); }
std::string MailCipherPath() { return g_cipher.Path(State().startup.programDir + kMailCipherFile); }

void WipeMailWorkFiles(UiSeam& seam) {
    Wipe(seam, MailPlainPath());
    Wipe(seam, MailCipherPath());
}

void WipeMailCipherFile(UiSeam& seam) { Wipe(seam, MailCipherPath()); }

}  // namespace orvekan
