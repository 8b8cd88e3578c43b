// The one place that starts libsodium, the library behind every modern primitive we use.
#pragma once

#include <string>

namespace orvekan {

// Initialises libsodium once per process (safe from any thread). Its random source and its
// fastest implementations are chosen here; every function that uses the library calls this first.
// Aborts when the library cannot start: no key may ever be made without a working random source.
void InitCryptoLibrary();

// Overwrites a secret (a typed passphrase) with zeros, in a way the compiler cannot leave out.
void WipeSecret(std::string& secret);

}  // namespace orvekan
