// libFuzzer target: arbitrary bytes as an age file, binary and armoured. Must hold for every
// input: no crash or sanitizer report; a header that reads writes itself again byte for byte (the
// reader accepts only one spelling); an armour that decodes encodes back to what it decoded;
// the decryption releases bytes only on success or a payload failure, never more than came in.
// The identity is fixed, so that the seeds made for it reach the MAC and the payload; no
// passphrase is given, so the scrypt work factor of a mutated file never costs time.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/age_armour.h"
#include "engine/age_file.h"
#include "fuzz_support.h"

using namespace orvekan;
using orvekan_fuzz::Check;

namespace {

const AgeIdentities& FixedIdentities() {
    static const AgeIdentities identities = [] {
        AgeIdentities made;
        X25519Key secret;
        secret.fill(0x42);
        made.keys.push_back(*AgeIdentity::FromSecret(secret));
        return made;
    }();
    return identities;
}

std::string Drain(AgeSource& source) {
    std::string out;
    uint8_t buffer[4096];
    for (;;) {
        const size_t got = source.Read(buffer, sizeof buffer);
        out.append(reinterpret_cast<const char*>(buffer), got);
        if (got < sizeof buffer) return out;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The header reader on the raw bytes.
    {
        AgeMemorySource source(input);
        AgeHeader header;
        if (ReadAgeHeader(source, header) == AgeStatus::kOk) {
            Check(FormatAgeHeaderBody(header.stanzas) == header.macMessage,
                  "a header read does not write itself again");
        }
    }

    // The armour reader, and its writer on what it decoded.
    {
        AgeMemorySource source(input);
        AgeArmourReader reader(source);
        const std::string decoded = Drain(reader);
        if (reader.failure() == AgeStatus::kOk) {
            std::string armour;
            AgeArmourWriter writer([&armour](const uint8_t* bytes, size_t n) {
                armour.append(reinterpret_cast<const char*>(bytes), n);
                return true;
            });
            Check(writer.Write(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size()) &&
                      writer.Finish(),
                  "the armour writer failed");
            AgeMemorySource again(armour);
            AgeArmourReader rereader(again);
            Check(Drain(rereader) == decoded && rereader.failure() == AgeStatus::kOk,
                  "an armour written does not decode to its bytes");
        }
    }

    // The whole decryption, in the form the first bytes say.
    {
        AgeMemorySource source(input);
        size_t released = 0;
        const AgeStatus status = DecryptAge(
            source, AgeForm::kAuto, FixedIdentities(),
            [&released](const uint8_t*, size_t n) {
                released += n;
                return true;
            },
            AgeStreamOptions{});
        Check(released <= size, "more plain bytes than input bytes");
        Check(released == 0 || status == AgeStatus::kOk || status == AgeStatus::kPayloadFailure,
              "bytes released by a decryption that failed before the payload");
    }
    return 0;
}
