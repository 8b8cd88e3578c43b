// Match finder for the -lh5- coder: a binary tree of the strings of the last 8 KiB, one tree per
// hash of their first three bytes. Entering a string walks its tree once and, on the way, finds
// the matches the near-optimal parser needs: one per length reached, each the nearest string the
// walk met with that length. The tree takes the place of a hash chain because every position is
// searched (not only those a lazy parse would look at), so each step must tell more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvekan {

class Lh5MatchFinder {
public:
    static constexpr uint32_t kWindow = uint32_t{1} << 13;  // -lh5-: 8 KiB
    // Tree nodes visited for one string at most; bounds the time a position may take.
    static constexpr int kMaxVisits = 32;
    // Strings equal for this many bytes are treated as the same in the tree; a longer match
    // is then measured directly, up to the longest match -lh5- can say.
    static constexpr int kTreeLength = 64;

    struct Match {
        uint16_t length;
        uint16_t distance;  // 1 .. kWindow - 1
    };
    // Most matches Find() reports for one position.
    static constexpr int kMaxMatches = kMaxVisits + 1;

    Lh5MatchFinder();

    // Forgets every string entered.
    void Reset();

    // Enters the string at `p`, absolute position `pos`, with `avail` bytes readable from `p` on
    // (the bytes of the last kWindow positions must be readable before it). Writes its matches
    // of increasing length, 3 to 256 bytes long, to `out` and returns their number. Positions
    // must be entered in order, each once.
    int Find(const uint8_t* p, uint32_t pos, size_t avail, Match* out);
    // Enters the string without reporting matches.
    void Skip(const uint8_t* p, uint32_t pos, size_t avail);

private:
    template <bool kReport>
    int Walk(const uint8_t* p, uint32_t pos, int limit, Match* out);

    // Tree roots by hash, and two children per window slot; entries are position + 1, 0 = none.
    std::vector<uint32_t> head_;
    std::vector<uint32_t> child_;
};

}  // namespace orvekan
