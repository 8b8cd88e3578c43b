// A mail encrypted as armoured age for a correspondent whose age recipient the age address book
// holds: any age user can read it ("age -d"), and only with the correspondent's identity.
//
// The text travels as UTF-8 behind a byte-order mark, with CR LF line ends: age users on every
// platform read UTF-8, and the mark lets this program's mail decryption tell it from CP932.
#pragma once

#include <string>
#include <string_view>

#include "engine/age_keys.h"
#include "engine/age_status.h"

namespace orvekan {

// Editor text (UTF-8, lines ended by LF) -> the bytes an age mail carries.
std::string AgeMailPlainBytes(std::string_view editorText);

// Encrypts `editorText` for `recipient` into the armour `cipherText`.
AgeStatus EncryptMailAsAge(std::string_view editorText, const AgeRecipient& recipient,
                           std::string& cipherText);

}  // namespace orvekan
