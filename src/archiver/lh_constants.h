// Constants shared by the -lh4- .. -lh7- coder and decoder.
#pragma once

namespace orvekan {

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
constexpr int kNc = 256 + kMaxMatch - kMinMatch + 1;  // literal and length codes: 510
constexpr int kCbit = 9;
constexpr int kNt = 19;  // pre-tree codes
constexpr int kTbit = 5;

}  // namespace orvekan
