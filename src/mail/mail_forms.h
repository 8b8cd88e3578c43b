// The windows of encrypted mail, created once after the program's other windows (they start
// from the loaded settings) and alive for the whole run: the editor, its four dialogs, the send
// confirmation and the send command dialog. They reach one another and the rest of the program
// through this set.
#pragma once

#include <memory>
#include <string>

namespace orvekan {

class Forms;
class UiSeam;
class TOrvekMail;
class TOrvekMail1;
class TOrvekMail2;
class TOrvekMail3;
class TOrvekMail4;
class TOrvekMail5;
class TOrvekComd;

// Values the mail windows hand to one another.
struct MailState {
    std::string mailSigner;                  // `MailSigner`: signer of the text being decrypted
    std::string confirmedOwnPublicPassword;  // `ConfirmedOwnPublicPassword`
    int mailPasswordFailures = 0;            // `MailPasswordFailures`
    int mailPasswordAttempts = 0;            // `MailPasswordAttempts`
    bool ownPasswordEdited = false;          // `OwnPasswordEdited`
};

class MailForms {
public:
    // Creates the mail windows and hands the editor and the send command dialog to the
    // launcher.
    explicit MailForms(Forms& forms);
    ~MailForms();
    MailForms(const MailForms&) = delete;
    MailForms& operator=(const MailForms&) = delete;

    Forms& forms;
    UiSeam& seam;
    MailState state;

    // The editor owns its dialogs; the send command dialog belongs to the launcher.
    std::unique_ptr<TOrvekMail> OrvekMail;
    TOrvekMail1* OrvekMail1 = nullptr;
    TOrvekMail2* OrvekMail2 = nullptr;
    TOrvekMail3* OrvekMail3 = nullptr;
    TOrvekMail4* OrvekMail4 = nullptr;
    TOrvekMail5* OrvekMail5 = nullptr;
    TOrvekComd* OrvekComd = nullptr;
};

}  // namespace orvekan
