/*
 * Checks how filter words decide which files the browser lists. A parameterized table feeds file
 * names with a bit word to the kind filter, and a plain test does the same for star ratings and
 * colour labels. A set bit lets its kind, rating or label pass, while values that no bit covers
 * pass even with word 0.
 */
#include "ui/browser/model/BrowserFilter.h"

#include <gtest/gtest.h>

namespace {

struct KindCase
{
    char const* name;
    int word;
    bool passes;
};

class BrowserFilterKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(BrowserFilterKinds, DecidesByTheFirstMatchingSuffix)
{
    KindCase const& c = GetParam();
    EXPECT_EQ(BrowserFilter::matches(c.word, QString::fromLatin1(c.name)), c.passes)
        << c.name << " " << c.word;
}

// The name a.transcodebinclip also ends in binclip, so the order in which suffixes are tried
// matters: bit 3 (0x008) leaves it rejected and bit 10 (0x400) lets it pass.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserFilterKinds,
    ::testing::Values(
        // Bit 11 lets everything through.
        KindCase{"A001_001.K7Q", 0x800, true}, KindCase{"x.binclip", 0x800, true},
        // Word 0 rejects every listed kind.
        KindCase{"A001_001.K7Q", 0, false}, KindCase{"a.clip3d", 0, false}, KindCase{"a.folder", 0, false},
        KindCase{"a.binclip", 0, false}, KindCase{"a.sequence", 0, false}, KindCase{"a.plx", 0, false},
        KindCase{"a.xml", 0, false}, KindCase{"a.wav", 0, false}, KindCase{"a.MP3", 0, false},
        KindCase{"a.STILL", 0, false}, KindCase{"a.TIF", 0, false}, KindCase{"a.dpx", 0, false},
        KindCase{"a.transcodebinclip", 0, false},
        // ...and lets unlisted names through.
        KindCase{"notes.txt", 0, true}, KindCase{"noext", 0, true},
        // Raw clips in any case; 3D clips only in exact case.
        KindCase{"a001_001.k7q", 0x001, true}, KindCase{"a.CLIP3D", 0, true},
        KindCase{"a.clip3d", 0x002, true},
        // The transcode suffix is decided by its own bit, never by the bin bit.
        KindCase{"a.transcodebinclip", 0x008, false}, KindCase{"a.transcodebinclip", 0x400, true},
        KindCase{"a.binclip", 0x400, false}, KindCase{"a.binclip", 0x008, true},
        KindCase{"a.tiff", 0x200, true}, KindCase{"a.tiff", 0x100, false}, KindCase{"a.still", 0x100, true}));

TEST(BrowserFilterMetadata, RatingsAndLabelsPassByTheirBits)
{
    // A rating of n is looked up at bit n: the word is 8, so 3 stars pass while 0 and 5 find their
    // bits clear.
    int const onlyThreeStars = 1 << 3;
    EXPECT_TRUE(BrowserFilter::matchesMetaRating(onlyThreeStars, 3));
    EXPECT_FALSE(BrowserFilter::matchesMetaRating(onlyThreeStars, 0));
    EXPECT_FALSE(BrowserFilter::matchesMetaRating(onlyThreeStars, 5));
    // Ratings outside 0 to 5 have no bit and pass even with an empty word.
    for (int outside : {-1, 6})
        EXPECT_TRUE(BrowserFilter::matchesMetaRating(0, outside)) << outside;

    // Labels use higher bits than the ratings, bit 6 for none and bit 11 for green, giving 64 +
    // 2048 = 2112. In the kind filter bit 11 has another meaning and lets everything through.
    int const noLabelAndGreen = (1 << 6) | (1 << 11);
    EXPECT_TRUE(BrowserFilter::matchesMetaLabel(noLabelAndGreen, ClipLabel::None));
    EXPECT_TRUE(BrowserFilter::matchesMetaLabel(noLabelAndGreen, ClipLabel::Green));
    EXPECT_FALSE(BrowserFilter::matchesMetaLabel(noLabelAndGreen, ClipLabel::Red));
    EXPECT_FALSE(BrowserFilter::matchesMetaLabel(onlyThreeStars, ClipLabel::None));
    EXPECT_TRUE(BrowserFilter::matchesMetaLabel(0, ClipLabel::Grey));
    EXPECT_TRUE(BrowserFilter::matchesMetaLabel(0, ClipLabel::LabelType(-1)));
}

} // namespace
