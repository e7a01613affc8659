/*
 * Pins the text formats of ClipPath's pseudo paths, whose fields are joined with "|" and closed by
 * a suffix, and the names derived from paths for display. Builders and field readers are checked
 * against each other, so a change to the layout has to be made on both sides. Malformed input
 * gives empty results.
 */
#include "clip/ClipPath.h"

#include <gtest/gtest.h>

using TOVA::ClipPath;

TEST(ClipPathTest, ThreeDPathsLongAndShort)
{
    EXPECT_EQ(ClipPath::make3dPath("/a/L.K7Q", "/b/R.K7Q", -2), "/a/L.K7Q|/b/R.K7Q|-2|.clip3d");
    EXPECT_EQ(ClipPath::makeShort3dPath("/a/L.K7Q", "/b/R.K7Q", true, -2), "L.K7Q|R.K7Q|-2|.clip3d");
    // The flag drops the offset field altogether, leaving three fields, so a reader cannot rely on
    // the offset being there.
    EXPECT_EQ(ClipPath::makeShort3dPath("/a/L.K7Q", "/b/R.K7Q", false, -2), "L.K7Q|R.K7Q|.clip3d");
    EXPECT_EQ(ClipPath::parseShort3dPath("L.K7Q|R.K7Q|.clip3d"), QStringList({"L.K7Q", "R.K7Q", ".clip3d"}));
    // The short form is refused without its suffix, while parse3dPath() below only splits and
    // returns the empty fourth field.
    EXPECT_TRUE(ClipPath::parseShort3dPath("L.K7Q|R.K7Q|").isEmpty());
    EXPECT_EQ(ClipPath::parse3dPath("/a/L.K7Q|/b/R.K7Q|-2|"),
              QStringList({"/a/L.K7Q", "/b/R.K7Q", "-2", ""}));
}

TEST(ClipPathTest, StillPathsRoundTrip)
{
    const QString still = ClipPath::makeStillPath("/m/A.K7Q", "", "12", "12");
    // Frames are padded to seven digits, so "12" becomes "0000012".
    EXPECT_EQ(still, "/m/A.K7Q||0000012|0000012|.still");
    EXPECT_EQ(ClipPath::getStillPathK7qPath(still), "/m/A.K7Q");
    EXPECT_EQ(ClipPath::getStillPathStillId(still), "");
    EXPECT_EQ(ClipPath::getStillPathStartFrame(still), "0000012");
    EXPECT_EQ(ClipPath::getStillPathEndFrame(still), "0000012");
    EXPECT_FALSE(ClipPath::isCameraStill(still));
    // The id "0" marks a camera still; an empty id does not.
    EXPECT_TRUE(ClipPath::isCameraStill(ClipPath::makeStillPath("/m/A.K7Q", "0", "1", "2")));
    // A frame longer than seven digits is kept whole, and an end before the start is not rejected.
    EXPECT_EQ(ClipPath::makeStillPath("/m/A.K7Q", "7", "123456789", "5"),
              "/m/A.K7Q|7|123456789|0000005|.still");
    // The suffix test of the field readers ignores case; a raw path holding "|" comes back cut.
    EXPECT_EQ(ClipPath::getStillPathStillId("/m/A.K7Q|3|0000001|0000002|.STILL"), "3");
    EXPECT_EQ(ClipPath::getStillPathK7qPath("/m/x|y.K7Q|3|0000001|0000002|.still"), "/m/x");
    // The extra "|" makes six fields. The id is still found because it is counted from the end,
    // while the path is taken from the front.
    EXPECT_EQ(ClipPath::getStillPathStillId("/m/x|y.K7Q|3|0000001|0000002|.still"), "3");
}

TEST(ClipPathTest, MalformedStillPathsGiveEmptyFields)
{
    // The first path is one field short; the second has all five but the wrong suffix. Either
    // fault empties every field, not just the affected one.
    for (QString path : {QString("/m/A.K7Q|0|0000001|.still"), QString("/m/A.K7Q|0|0000001|0000002|.txt")}) {
        EXPECT_EQ(ClipPath::getStillPathK7qPath(path), "") << path.toStdString();
        EXPECT_EQ(ClipPath::getStillPathStillId(path), "");
        EXPECT_EQ(ClipPath::getStillPathStartFrame(path), "");
        EXPECT_EQ(ClipPath::getStillPathEndFrame(path), "");
    }
}

TEST(ClipPathTest, DisplayNames)
{
    // Bins and sequences keep their folder, the other kinds lose it. A still shows its raw name
    // with the segment number and start frame, while a pair joins two base names without segment
    // numbers.
    const struct
    {
        char const* path;
        char const* name;
    } cases[] = {
        {"/m/A001_C002_0101AB_001.K7Q||0000012|0000012|.still", "A001_C002_0101AB_001|0000012"},
        {"/a/A001_C002_0101AB_001.K7Q|/b/B001_C002_0101AB_001.K7Q|0|.clip3d",
         "A001_C002_0101AB|B001_C002_0101AB"},
        {"/x/Bin 1.binclip", "/x/Bin 1"},
        {"/x/Cards.folder", "Cards"},
        {"/x/notes.txt.file", "notes.txt"},
        {"/x/Edit.sequence", "/x/Edit"},
        {"/x/song.mp3", "song"},
        {"/x/A001_C002_0101AB_003.k7q", "A001_C002_0101AB"},
        {"/x/shot.0001.dpx", "shot"},
        {"/x/shot.dpx", "shot"},
        {"only.clip3d", "only"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ClipPath::parseFileName(c.path), c.name) << c.path;
}

TEST(ClipPathTest, RawClipBaseNames)
{
    // With a raw suffix the trailing digits and the underscore before them go too:
    // "A001_C002_0101AB_001" loses "_001" and "A001" becomes "A". A lone digit stays, yet "12"
    // leaves nothing. An image suffix goes only together with a frame number, and "WAV" without a
    // dot is a plain name.
    const struct
    {
        char const* name;
        char const* base;
    } cases[] = {
        {"A001_C002_0101AB_001.K7Q", "A001_C002_0101AB"},
        {"a001_c002_0101ab_001.k7q", "a001_c002_0101ab"},
        {"12.K7Q", ""},
        {"5.K7Q", "5"},
        {"take_.K7Q", "take"},
        {"A001.K7Q", "A"},
        {"shot.0001.dpx", "shot"},
        {"shot.dpx", "shot.dpx"},
        {"take.WAV", "take"},
        {"take.1.wav", "take.1"},
        {"WAV", "WAV"},
        {"notes.txt", "notes.txt"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(extractK7QBaseFilename(c.name), c.base) << c.name;
    // Any decimal digit counts, not only ASCII ones.
    EXPECT_EQ(extractK7QBaseFilename(QString::fromUtf8("clip_\u0663\u0664.K7Q")), "clip");
}
