#include "mail/mail_work_files.h"

#include "common/file_io.h"
#include "engine/shredding.h"
#include "screens/ui_seam.h"
#include "store/program_state.h"

namespace orvekan {
namespace {

void Wipe(UiSeam& seam, const std::string& path) {
    if (!FileExists(path)) return;
    if (ShredFile(0, path) == 0) return;
    seam.Message("作業ファイルを消去できません。\r\n'" + path + "'", kCaptionError,
                 PromptIcon::Exclamation);
}

}  // namespace

std::string MailPlainPath() { return State().startup.programDir + kMailPlainFile; }
std::string MailCipherPath() { return State().startup.programDir + kMailCipherFile; }

void WipeMailWorkFiles(UiSeam& seam) {
    Wipe(seam, MailPlainPath());
    Wipe(seam, MailCipherPath());
}

void WipeMailCipherFile(UiSeam& seam) { Wipe(seam, MailCipherPath()); }

}  // namespace orvekan
