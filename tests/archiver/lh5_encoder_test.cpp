// The -lh5- coder's own parts: the match finder against a brute-force search, and the segmented
// encoder, whose bytes must not depend on its threads or on how its input is handed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "archiver/byte_sink.h"
#include "archiver/lh5_encoder.h"
#include "archiver/lh5_match_finder.h"
#include "archiver/lh_constants.h"
#include "archiver/lh_decoder.h"
#include "archiver_test_support.h"
#include "common/file_io.h"

namespace orvekan {
namespace {

using testing::TempDir;

class StringSink : public ByteSink {
public:
    bool Write(const uint8_t* data, size_t n) override {
        bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    std::string bytes;
};

std::string Letters(size_t n, int alphabet, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>('a' + gen() % static_cast<uint32_t>(alphabet));
    return s;
}

// Longest match of position i within the window, by trying every earlier position, and how
// many earlier strings in the window start with the same three bytes.
struct Brute {
    int longest = 0;
    int sameStart = 0;
};
Brute BruteLongest(const std::string& s, size_t i) {
    Brute b;
    const size_t most = std::min<size_t>(kMaxMatch, s.size() - i);
    for (size_t d = 1; d <= i && d < Lh5MatchFinder::kWindow; ++d) {
        size_t len = 0;
        while (len < most && s[i - d + len] == s[i + len]) ++len;
        b.longest = std::max(b.longest, static_cast<int>(len));
        if (len >= static_cast<size_t>(kMinMatch)) ++b.sameStart;
    }
    if (b.longest < kMinMatch) b.longest = 0;
    return b;
}

TEST(Lh5MatchFinder, ReportsRealMatchesOfGrowingLengthAndFindsTheLongest) {
    struct Case {
        const char* label;
        std::string data;
    };
    std::string farRepeat = Letters(9000, 26, 5);
    farRepeat += farRepeat.substr(9000 - 8191, 300);  // a copy exactly at the largest distance
    farRepeat += farRepeat.substr(farRepeat.size() - 8192 - 300, 300);  // one just beyond it
    const Case cases[] = {
        {"two letters", Letters(400, 2, 1)},
        {"four letters", Letters(1500, 4, 2)},
        {"runs longer than a match", std::string(700, 'z') + Letters(50, 3, 3) + std::string(600, 'z')},
        {"repeats at and beyond the window", farRepeat},
        {"text", testing::TextCorpus(12000, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Lh5MatchFinder finder;
        const auto* p = reinterpret_cast<const uint8_t*>(c.data.data());
        Lh5MatchFinder::Match out[Lh5MatchFinder::kMaxMatches];
        int uncrowded = 0, uncrowdedMissed = 0, allMissed = 0;
        for (size_t i = 0; i < c.data.size(); ++i) {
            const int n = finder.Find(p + i, static_cast<uint32_t>(i), c.data.size() - i, out);
            int shorter = kMinMatch - 1;
            for (int k = 0; k < n; ++k) {
                const Lh5MatchFinder::Match m = out[k];
                ASSERT_GT(m.length, shorter) << "at " << i;
                ASSERT_LE(m.length, std::min<size_t>(kMaxMatch, c.data.size() - i)) << "at " << i;
                ASSERT_GE(m.distance, 1) << "at " << i;
                ASSERT_LE(m.distance, std::min<size_t>(i, Lh5MatchFinder::kWindow - 1)) << "at " << i;
                ASSERT_EQ(c.data.compare(i - m.distance, m.length, c.data, i, m.length), 0)
                    << "not a match: at " << i << " length " << m.length << " distance " << m.distance;
                shorter = m.length;
            }
            // The walk looks at a bounded number of strings, so it must find the longest match
            // where the window holds few strings with the same start: half the bound leaves room
            // for strings of other starts that share the chain (now and then a frequent one).
            const Brute brute = BruteLongest(c.data, i);
            const bool missed = (n > 0 ? out[n - 1].length : 0) != brute.longest;
            if (brute.sameStart <= Lh5MatchFinder::kChainDepth / 2) {
                ++uncrowded;
                uncrowdedMissed += missed;
            }
            allMissed += missed;
        }
        EXPECT_GT(uncrowded, 0);
        EXPECT_LE(uncrowdedMissed, uncrowded / 100);
        EXPECT_LT(allMissed, static_cast<int>(c.data.size() / 10));
    }
}

std::string Encode(const std::string& input, unsigned threads, const std::vector<size_t>& pieces) {
    StringSink sink;
    Lh5Encoder encoder(sink, threads);
    size_t at = 0, k = 0;
    while (at < input.size()) {
        const size_t n = std::min(pieces[k++ % pieces.size()], input.size() - at);
        EXPECT_TRUE(encoder.Write(reinterpret_cast<const uint8_t*>(input.data()) + at, n));
        at += n;
    }
    EXPECT_TRUE(encoder.Finish());
    return sink.bytes;
}

std::string Decode(const std::string& packed, size_t originalSize) {
    TempDir dir;
    testing::WriteFile(dir / "p", packed);
    InFile in;
    EXPECT_TRUE(in.Open(dir / "p"));
    StringSink out;
    uint16_t crc = 0;
    const LhaStatus st = DecodeLhStream(in, packed.size(), originalSize, 13, out, &crc);
    EXPECT_TRUE(st.ok()) << st.detail;
    return out.bytes;
}

TEST(Lh5Encoder, BytesDoNotDependOnThreadsOrHowTheInputArrives) {
    // Several segments of 1 MiB, joined at bit offsets that are not whole bytes.
    const std::string input = testing::TextCorpus(2 << 20, 31) + testing::RandomBytes(300000, 32) +
                              testing::RepetitiveCorpus(500000);
    const std::string reference = Encode(input, 1, {input.size()});
    ASSERT_EQ(Decode(reference, input.size()), input);
    struct Case {
        unsigned threads;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {1, {1, 7, 65536 + 3}},
        {2, {1 << 20}},
        {2, {333333, 1}},
        {3, {4096}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, first piece " << c.pieces[0]);
        EXPECT_TRUE(Encode(input, c.threads, c.pieces) == reference);
    }
}

}  // namespace
}  // namespace orvekan
