// Match finder for the -lh5- coder: a hash chain over the strings of the last 8 KiB, one chain
// per hash of their first three bytes, nearest string first. Walking a chain reports the matches
// the near-optimal parser needs: one per length reached, each the nearest string with that
// length. A chain (rather than a binary tree) makes entering a string without a search nearly
// free, which is what the positions inside a long match need; the walk's bound keeps a search
// cheap on text where short strings repeat every line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvekan {

class Lh5MatchFinder {
public:
    static constexpr uint32_t kWindow = uint32_t{1} << 13;  // -lh5-: 8 KiB
    // Strings looked at for one search at most; bounds the time a position may take.
    static constexpr int kChainDepth = 32;

    struct Match {
        uint16_t length;
        uint16_t distance;  // 1 .. kWindow - 1
    };
    // Most matches Find() reports for one position: each comes from another string.
    static constexpr int kMaxMatches = kChainDepth;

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
    uint32_t Enter(const uint8_t* p, uint32_t pos);

    // Chain heads by hash, and the next older string of each window slot; entries are
    // position + 1, 0 = none.
    std::vector<uint32_t> head_;
    std::vector<uint32_t> older_;
};

}  // namespace orvekan
