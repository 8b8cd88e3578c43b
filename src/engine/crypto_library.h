// The one place that starts libsodium, the library behind every modern primitive we use.
#pragma once

namespace orvekan {

// Initialises libsodium once per process (safe from any thread). Its random source and its
// fastest implementations are chosen here; every function that uses the library calls this first.
// Aborts when the library cannot start: no key may ever be made without a working random source.
void InitCryptoLibrary();

}  // namespace orvekan
