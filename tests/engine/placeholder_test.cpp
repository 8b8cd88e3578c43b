#include <gtest/gtest.h>

// Replaced by the real tests of this area.
TEST(Placeholder, Builds) { SUCCEED(); }
