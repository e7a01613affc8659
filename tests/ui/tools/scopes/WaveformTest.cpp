#include <gtest/gtest.h>
TEST(WaveformPlaceholder, Builds) {}
