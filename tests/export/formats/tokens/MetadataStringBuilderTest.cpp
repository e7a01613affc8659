/*
 * Tests how token names map to numbers and how patterns with tokens between bars expand to text.
 * The table tests look names up in both directions; the pattern tests build clips or left and
 * right pairs and send patterns through expand and expand2, which lead to the QString and the
 * std::string expansion. Further tests cover the short resolution names, which are asked for
 * directly, and expansion from several threads at once.
 */
#include "export/formats/tokens/MetadataStringBuilder.h"

#include "export/formats/tokens/TokenTestClip.h"
#include "frames/FrameRequest.h"

#include <gtest/gtest.h>

#include <QSet>

#include <set>
#include <thread>

using pellix::test::makePair;
using pellix::test::makeTokenClip;

namespace {

// Passes an empty timeline frame and zero for the remaining numbers, so use it for tokens whose
// text depends on the clip alone.
QString expand(QString const& pattern, boost::shared_ptr<TOVA::Clip> const& clip)
{
    return MetadataStringBuilder::expandString(pattern, TIMELINE::frame_t(), clip, 0, 0, 0);
}

std::string expand2(std::string const& pattern, boost::shared_ptr<TOVA::Clip> const& clip)
{
    return MetadataStringBuilder::expandString2(pattern, clip, 0, 0, 0);
}

} // namespace

// The numbers run from 0 for "(none)" to 690 for "user defined". Between them lie 235 bases, then
// 227 right names from 236, then 227 left names from 463: 1 + 235 + 227 + 227 + 1 = 691. Adding a
// token moves the numbers after it, and the rows below must follow.
TEST(MetadataTokenTable, NamesNumbersAndEyeTwins)
{
    QStringList names;
    MetadataStringBuilder::getAllTokenStrings(&names, false);
    ASSERT_EQ(names.size(), 691);
    EXPECT_EQ(names.first(), "(none)");
    EXPECT_EQ(names.last(), "user defined");
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 691) << "a name would shadow a later one";

    struct Row
    {
        int token;
        char const* name;
        int base;
    };
    // An eye number is not its base plus a fixed step, because bases without twins are skipped:
    // base 1 becomes 236 (235 more), base 3 becomes 237 (234 more) and base 91 becomes 318 (227
    // more). The left name does lie 227 after the right one, as 237 and 464 show for the reel ID.
    Row const rows[] = {{1, "clip name", 1},
                        {235, "cdl enabled", 235},
                        {236, "right clip name", 1},
                        {463, "left clip name", 1},
                        {237, "right reel ID", 3},
                        {464, "left reel ID", 3},
                        {258, "right TOD timecode", 24},
                        {259, "right total frames", 28},
                        {282, "right gamma space", 51},
                        {283, "right B.E.B.", 54},
                        {318, "right framing", 91},
                        {438, "right cdl slope red", 211},
                        {462, "right cdl enabled", 235},
                        {689, "left cdl enabled", 235},
                        {277, "right record FPS", 46},
                        {504, "left record FPS", 46},
                        {425, "right red curve", 198},
                        {652, "left redCurve", 198},
                        {653, "left greenCurve", 199},
                        {654, "left blueCurve", 200},
                        {431, "right clipLabel", 204},
                        {658, "left clipLabel", 204},
                        {690, "user defined", 690}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.token);
        EXPECT_EQ(MetadataStringBuilder::getTokenString2(row.token, false), row.name);
        EXPECT_EQ(MetadataStringBuilder::getTokenNumber(QString::fromLatin1(row.name)), row.token);
        // An eye token leads back to the base whose value it reads for that eye; a base, like
        // "user defined", leads to itself.
        EXPECT_EQ(MetadataStringBuilder::baseToken(row.token), row.base);
        EXPECT_STREQ(MetadataStringBuilder::getMetadataTokens()[row.token], row.name);
    }
    // The untwinned bases have no eye names.
    for (char const* base : {"source clip name", "image color space", "horizontal convergence"})
        EXPECT_EQ(MetadataStringBuilder::getTokenNumber2(std::string("right ") + base), -1) << base;
    // The spelled exceptions replace the regular eye names.
    EXPECT_EQ(MetadataStringBuilder::getTokenNumber("left red curve"), -1);
    EXPECT_EQ(MetadataStringBuilder::getTokenNumber("right Record FPS"), -1);
}

TEST(MetadataTokenTable, LookupEdges)
{
    EXPECT_EQ(MetadataStringBuilder::getTokenNumber("clip name"), 1);
    // The bars belong to the pattern and not to the name, so a lookup must be given the bare name.
    // Case counts as well, as the next line shows.
    EXPECT_EQ(MetadataStringBuilder::getTokenNumber("|clip name|"), -1);
    EXPECT_EQ(MetadataStringBuilder::getTokenNumber("Clip Name"), -1);
    // A character outside ASCII must make the lookup fail; if it were dropped on conversion, this
    // would wrongly match "clip name".
    EXPECT_EQ(MetadataStringBuilder::getTokenNumber(QString::fromUtf8("clip name\xc3\xa9")), -1);
    // The length of 11 takes in the zero byte and the x after it. A lookup that stopped at the
    // zero byte, as C strings do, would find token 1 here.
    EXPECT_EQ(MetadataStringBuilder::getTokenNumber2(std::string("clip name\0x", 11)), -1);
    EXPECT_EQ(MetadataStringBuilder::getTokenNumber(""), -1);
    EXPECT_EQ(MetadataStringBuilder::getTokenString(690, true), "|user defined|");
    // A number past the end gives an empty text even when bars are asked for, not a pair of bars
    // with nothing between them.
    EXPECT_EQ(MetadataStringBuilder::getTokenString(691, true), "");
    EXPECT_EQ(MetadataStringBuilder::getTokenString2(-1, false), "");

    std::vector<std::string> wrapped;
    MetadataStringBuilder::getAllTokenStrings2(&wrapped, true);
    ASSERT_EQ(wrapped.size(), 691u);
    // The position in the list is the token's number, so callers may use an index as a token.
    EXPECT_EQ(wrapped[85], "|frame #|");
    // A null list is accepted and nothing is filled in; reaching the end of the test is the check.
    MetadataStringBuilder::getAllTokenStrings(nullptr, true);
    MetadataStringBuilder::getAllTokenStrings2(nullptr, true);
}

TEST(MetadataTokenPattern, Grammar)
{
    auto const clip = makeTokenClip("A001_C002");
    struct Case
    {
        char const* pattern;
        char const* expected;
    };
    // Each bar switches between plain text and token name, and the end of the pattern closes an
    // open token. In "|clip name|frame|" the second bar ends the token, "frame" is copied as text
    // and the last bar opens an empty name that adds nothing. Unknown names add nothing either,
    // while the text around them stays.
    Case const cases[] = {
        {"", ""},
        {"plain text, no bars", "plain text, no bars"},
        {"|clip name|", "A001_C002"},
        {"|clip name", "A001_C002"},
        {"pre_|clip name|_post", "pre_A001_C002_post"},
        {"a||b", "ab"},
        {"x|", "x"},
        {"|Clip Name|", ""},
        {"| clip name|", ""},
        {"|user defined|", ""},
        {"|(none)|", ""},
        {"|clip name||clip name|", "A001_C002A001_C002"},
        {"|clip name|frame|", "A001_C002frame"},
        {"|no such token|!", "!"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(expand(QString::fromUtf8(c.pattern), clip), QString::fromUtf8(c.expected));
        EXPECT_EQ(expand2(c.pattern, clip), c.expected);
    }
    // Without a clip the result is empty even for a pattern of plain text, which would need no
    // clip to expand.
    EXPECT_EQ(expand("abc", nullptr), "");
    EXPECT_EQ(expand2("abc", nullptr), "");
    EXPECT_EQ(MetadataStringBuilder::getMetadataString2(clip, 0, 0, 0, -1), "");
    EXPECT_EQ(MetadataStringBuilder::getMetadataString2(clip, 0, 0, 0, 691), "");
    EXPECT_EQ(MetadataStringBuilder::getMetadataString2(nullptr, 0, 0, 0, 1), "");
}

TEST(MetadataTokenPattern, EyeTokensReadTheirEye)
{
    auto const pair = makePair("L001", "R001");
    EXPECT_EQ(expand("|right clip name|", pair), "R001");
    EXPECT_EQ(expand("|left clip name|", pair), "L001");
    EXPECT_EQ(expand("|clip name|", pair), pair->name());
    EXPECT_NE(pair->name(), "L001");

    // A clip that is no pair stands for both eyes, so an eye token still gives its name.
    auto const plain = makeTokenClip("P001");
    EXPECT_EQ(expand2("|right clip name|", plain), "P001");
    EXPECT_EQ(expand2("|left clip name|", plain), "P001");
}

TEST(MetadataTokenPattern, ColourWordsFollowTheEyeLook)
{
    auto const pair = makePair("L001", "R001");
    std::string const right = expand2("|right color space|", pair);
    // 50 is the base number of the color space token. Asking the right clip for it directly must
    // give the same word as asking the pair for its right eye. The check that follows keeps two
    // empty results from passing as equal.
    EXPECT_EQ(right, MetadataStringBuilder::getMetadataString2(pair->getRightClip(), 0, 0, 0, 50));
    EXPECT_FALSE(right.empty());
}

TEST(MetadataTokenPattern, ResolutionNice)
{
    struct Row
    {
        int type;
        int width;
        int height;
        bool hdr;
        char const* expected;
    };
    // A known size gives a fixed name; any other gives thousands of pixels and then the aspect
    // items. So 1920x1080 stays "2K HD" though its items say 2:1, while 4000x2000 becomes "4K
    // 2:1". The thousands are not plain rounding: 3799 gives 3K, 4800 gives 5K, and a negative
    // width ends at 1K. HDR is appended in either case, and types 4 and 1 give no name at all.
    Row const rows[] = {
        {2, 3296, 2700, false, "5K ANA"},
        {2, 3240, 2700, false, "5K ANA"},
        {2, 2768, 2304, false, "4K ANA"},
        {2, 1280, 720, false, "1K HD"},
        {2, 1920, 1080, false, "2K HD"},
        {2, 2880, 1620, false, "3K HD"},
        {2, 3840, 2160, false, "4K HD"},
        {2, 4800, 2700, false, "5K HD"},
        {2, 1280, 480, false, "1K WS"},
        {2, 2048, 854, false, "2K WS"},
        {2, 5120, 2160, false, "5K WS"},
        {2, 3072, 1536, false, "3K 2:1"},
        {2, 3072, 1296, false, "3K 2.37:1"},
        {2, 3072, 1620, false, "3K 1.89:1"},
        {2, 4096, 1728, false, "4K 2.37:1"},
        {2, 6144, 2592, false, "6K 2.37:1"},
        {2, 6144, 3072, false, "6K 2:1"},
        {2, 5664, 3186, false, "6K 16:9"},
        {2, 4096, 2160, false, "4K 1.9:1"},
        {2, 2048, 1080, false, "2K 1.9:1"},
        {2, 2816, 2304, false, "4K ANA"},
        {2, 2112, 1728, false, "3K ANA"},
        {2, 1408, 1152, false, "2K ANA"},
        {2, 4352, 2176, false, "4K OS"},
        {2, 3840, 1664, false, "4K 40"},
        {2, 4096, 1888, false, "4K HS"},
        {2, 4096, 2160, true, "4K 1.9:1 HDR"},
        {13, 1920, 1080, false, "2K HD"},
        {2, 4000, 2000, false, "4K 2:1"},
        {2, 4800, 1, false, "5K 2:1"},
        {2, 3799, 1, false, "3K 2:1"},
        {2, 1799, 1, true, "1K 2:1 HDR"},
        {2, -5, -5, false, "1K 2:1"},
        {4, 4096, 2160, false, ""},
        {1, 1920, 1080, false, ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.width << "x" << row.height);
        auto const clip = makeTokenClip("R", row.type, QSize(row.width, row.height));
        clip->setItem(ClipMetadata::ClipAspectRatioNumerator, 2);
        clip->setItem(ClipMetadata::ClipAspectRatioDenominator, 1);
        if (row.hdr)
            clip->setHdrMode(TOVA::Clip::HdrMode(1));
        EXPECT_EQ(MetadataStringBuilder::resolutionNice(clip, clip->getMetadata()),
                  QString::fromLatin1(row.expected));
    }
    // Null metadata is allowed: the width still gives its thousands, but no aspect can follow.
    auto const bare = makeTokenClip("R", 2, QSize(4000, 2000));
    EXPECT_EQ(MetadataStringBuilder::resolutionNice(bare, nullptr), "4K");

    // The aspect suffix comes only with both items holding text.
    struct AspectRow
    {
        int width;
        int height;
        QVariant numerator;
        QVariant denominator;
        bool hdr;
        char const* expected;
    };
    // The items are joined as they are stored, so "1.85" and 1 give "1.85:1". If one of them is
    // missing or empty the suffix is dropped whole, never left as half a ratio. A known size such
    // as 1920x1080 needs neither.
    AspectRow const aspects[] = {
        {4000, 2000, 2, 1, false, "4K 2:1"},
        {4000, 2000, QVariant(), QVariant(), false, "4K"},
        {1024, 540, QString(), QString(), false, "1K"},
        {1024, 540, QString(), QString(), true, "1K HDR"},
        {3000, 1500, 2, QString(), false, "3K"},
        {3000, 1500, QString(), 1, false, "3K"},
        {3000, 1500, QStringLiteral("1.85"), 1, true, "3K 1.85:1 HDR"},
        {1920, 1080, QString(), QString(), false, "2K HD"},
    };
    for (AspectRow const& row : aspects) {
        SCOPED_TRACE(::testing::Message() << row.width << "x" << row.height << " " << row.numerator.toString().toStdString()
                                          << ":" << row.denominator.toString().toStdString());
        auto const clip = makeTokenClip("R", 2, QSize(row.width, row.height));
        // An invalid variant means that the item is not set at all, which is a different case from
        // an item set to an empty string.
        if (row.numerator.isValid())
            clip->setItem(ClipMetadata::ClipAspectRatioNumerator, row.numerator);
        if (row.denominator.isValid())
            clip->setItem(ClipMetadata::ClipAspectRatioDenominator, row.denominator);
        if (row.hdr)
            clip->setHdrMode(TOVA::Clip::HdrMode(1));
        EXPECT_EQ(MetadataStringBuilder::resolutionNice(clip, clip->getMetadata()), QString::fromLatin1(row.expected));
    }
    EXPECT_EQ(MetadataStringBuilder::resolutionNice(nullptr, nullptr), "");
}

// The threads share one pair and read both of its eyes in each round, so any state the expansion
// keeps between calls would mix up the texts. Mismatches are counted rather than asserted, which
// turns up to 12000 failures into one with a number.
TEST(MetadataTokenPattern, ThreadsExpandAtOnce)
{
    auto const pair = makePair("L001", "R001");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (expand2("|left clip name|_|right clip name|", pair) != "L001_R001")
                    ++wrong;
        });
    // The threads hold references to the pair and the counter, so they must be joined before the
    // counter is read and before these locals go away.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
