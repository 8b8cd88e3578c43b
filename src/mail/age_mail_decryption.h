// A received mail sealed as age armour ("-----BEGIN AGE ENCRYPTED FILE-----"): found in the
// cipher pane, opened with the person's identity or the passphrase asked for, its text put in
// the plain pane. Each failure has its own message; nothing of a mail that does not
// authenticate is shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/user_prompt.h"
#include "engine/age_status.h"

namespace orvekan {

class TOrvekMail;
class UiSeam;

// The age armour in a mail's text: from its first line, which must begin a line, through its
// last line; a missing end is left for the armour reader to refuse. Nullopt when the text holds
// no age armour.
std::optional<std::string> AgeArmourInMail(std::string_view text);

// What the mail editor says when an age mail did not open; nullopt for none (the mail opened).
std::optional<PromptMessage> AgeMailMessage(AgeStatus status, bool byPassphrase);

// Decrypts the age armour in `editor`'s cipher pane into its plain pane, asking through `seam`,
// and wipes the work files. False when the pane holds no age armour (nothing was done).
bool DecryptAgeMail(TOrvekMail& editor, UiSeam& seam);

}  // namespace orvekan
