// The age command as a test oracle: found on PATH, run on a terminal of its own so that it
// reads passphrases as it does for a person.
#pragma once

#include <string>
#include <vector>

namespace orvekan::testing {

// The age program's path; empty when it is not installed (Debian package 'age').
std::string FindAge();

// Runs the age command with `args` on a terminal of its own (age reads passphrases only from a
// terminal); every prompt that asks for a passphrase is answered with `passphrase`. Returns the
// exit status.
int RunAge(const std::vector<std::string>& args, const std::string& passphrase = "");

}  // namespace orvekan::testing
