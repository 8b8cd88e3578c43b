#include "mail/mail_forms.h"

#include "mail/mail_job.h"
#include "mail/orvek_comd.h"
#include "mail/orvek_mail.h"
#include "mail/orvek_mail1.h"
#include "mail/orvek_mail2.h"
#include "mail/orvek_mail3.h"
#include "mail/orvek_mail4.h"
#include "mail/orvek_mail5.h"
#include "screens/forms.h"
#include "screens/orvekan_main.h"

namespace orvekan {

// Creates the mail editor and the dialogs built around it. It then publishes the editor, its job
// and the send command dialog in the shared Forms set and tells the main window they exist. The
// destructor clears those entries again.
MailForms::MailForms(Forms& f) : forms(f), seam(f.seam) {
    OrvekMail = std::make_unique<TOrvekMail>(*this);
    // Each dialog receives the editor, so the editor must be built first.
    OrvekMail1 = new TOrvekMail1(*this, OrvekMail.get());
    OrvekMail2 = new TOrvekMail2(*this, OrvekMail.get());
    OrvekMail3 = new TOrvekMail3(*this, OrvekMail.get());
    OrvekMail4 = new TOrvekMail4(OrvekMail.get());
    OrvekMail5 = new TOrvekMail5(OrvekMail.get());
    // The send command dialog is given the main window rather than the editor.
    OrvekComd = new TOrvekComd(seam, forms.Orvekan.get());
    forms.OrvekMail = OrvekMail.get();
    forms.mailRun = OrvekMail->Job;
    forms.OrvekComd = OrvekComd;
    // Called last, once every entry in forms has been set.
    forms.Orvekan->MailWindowsReady();
}

MailForms::~MailForms() {
    forms.OrvekMail = nullptr;
    forms.mailRun = nullptr;
    forms.OrvekComd = nullptr;
    // The send command dialog is deleted only while the main window still exists.
    if (forms.Orvekan) delete OrvekComd;
}

}  // namespace orvekan
