/*
 * Checks how left-eye and right-eye raw clips are paired into 3D clips by their file names. The
 * fixture writes small generated clips into the temporary folder, and the first test keeps them in
 * a pool from which each case picks its list by key. What the pairing returns is turned back into
 * left and right names plus a frame offset and compared with the case. The second test feeds in
 * files that do not open and an empty pointer, and expects an empty result.
 */
#include "ui/bins/model/Make3dClipsFromFilenames.h"

#include "BinsTestSupport.h"
#include "audio/WavFileBuilder.h"
#include "clip/kinds/Clip3d.h"

#include <QFile>
#include <QFileInfo>

#include <map>

namespace {

class Make3dClipsFromFilenamesTest : public BinsTest
{
protected:
    // A generated raw clip named A001_<position><clip>_0101<suffix>, starting `start` frames after 10:00:00:00.
    LazyClipPtr eye(char position, unsigned clip, char const* suffix, int64_t start = 0)
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.cameraPosition = position;
        format.clip = clip;
        format.suffix = suffix;
        // Time codes are counted in frames at 24 per second, so ten hours are 10 * 3600 * 24 =
        // 864000; a start of 3 gives 864003.
        format.absTimecodeStart = 10 * 3600 * 24 + start;
        // Each clip gets a folder of its own, named after its base name, which keeps the generated
        // clips apart.
        std::string const folder = m_dir.path() + "/" + format.baseName();
        QString const path = QString::fromStdString(pellix::test::makeK7QClip(folder, format, 8));
        return LazyClipPtr(new TOVA::LazyClip(path, 0));
    }
    static QString base(boost::shared_ptr<TOVA::Clip> const& clip)
    {
        // Sixteen characters reach through the suffix, as in A001_L001_0101XY; whatever the writer
        // appends after that is cut off.
        return QFileInfo(clip->path()).baseName().left(16);
    }
};

TEST_F(Make3dClipsFromFilenamesTest, LeftEyesPairWithTheFirstRightNameOfTheirTake)
{
    std::map<std::string, LazyClipPtr> pool;
    pool["L1"] = eye('L', 1, "XY");
    // Begins 3 frames after L1, which is where the offset of 3 in the expected results comes from:
    // right start minus left start.
    pool["R1"] = eye('R', 1, "ZW", 3);
    pool["L2"] = eye('L', 2, "XY");
    pool["R2b"] = eye('R', 2, "BB");
    pool["R2a"] = eye('R', 2, "AA");
    pool["L3a"] = eye('L', 3, "XY");
    pool["L3b"] = eye('L', 3, "ZZ");
    pool["R3"] = eye('R', 3, "QQ");
    pool["L4"] = eye('L', 4, "XY");
    pool["R4"] = eye('R', 4, "XY");
    ASSERT_TRUE(QFile::remove(pool["R4"]->getPath())); // gone from disk since it was listed
    pool["L5"] = eye('L', 5, "XY");
    // Fits L5 by take and position letter, yet is a sound file, so the pairing cannot go by the
    // name alone.
    std::string const wav = m_dir.path() + "/A001_R005_0101XY.wav";
    pellix::test::WavFileBuilder().fmt(1, 1, 48000, 16).data(pellix::test::WavFileBuilder::samples(480, 1, 2)).write(wav);
    pool["W5"] = LazyClipPtr(new TOVA::LazyClip(QString::fromStdString(wav), 0));

    struct Case
    {
        char const* what;
        std::vector<std::string> listed;
        QStringList pairs; // "left+right", in order of the left names
        QList<int> offsets;
    };
    Case const cases[] = {
        {"suffixes may differ, offset from time codes", {"R1", "L1"}, {"A001_L001_0101XY+A001_R001_0101ZW"}, {3}},
        {"the first right name wins", {"R2b", "L2", "R2a"}, {"A001_L002_0101XY+A001_R002_0101AA"}, {0}},
        {"a right eye alone pairs with nothing", {"R1", "R2a"}, {}, {}},
        {"two lefts of one take share the right",
         {"L3b", "R3", "L3a"},
         {"A001_L003_0101XY+A001_R003_0101QQ", "A001_L003_0101ZZ+A001_R003_0101QQ"},
         {0, 0}},
        {"a partner gone from disk", {"L4", "R4"}, {}, {}},
        {"a partner that is no raw clip", {"L5", "W5"}, {}, {}},
        {"one clip listed twice counts once", {"L1", "R1", "L1"}, {"A001_L001_0101XY+A001_R001_0101ZW"}, {3}},
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.what);
        LazyClipList listed;
        // at() throws on a misspelt key, where operator[] would quietly add an empty pointer.
        for (std::string const& key : each.listed)
            listed << pool.at(key);
        QStringList pairs;
        QList<int> offsets;
        for (boost::shared_ptr<TOVA::Clip> const& made : Make3dClipsFromFilenames::get3dClips(listed)) {
            auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(made);
            ASSERT_TRUE(stereo);
            pairs << base(stereo->getLeftClip()) + "+" + base(stereo->getRightClip());
            offsets << stereo->getOffsetBetweenEyes();
        }
        EXPECT_EQ(pairs, each.pairs);
        EXPECT_EQ(offsets, each.offsets);
    }
}

TEST_F(Make3dClipsFromFilenamesTest, ShortNamesAndFilesThatDoNotOpenAreSkipped)
{
    // A short left name is matched on its whole length; a five-letter one has no eye character. None of
    // these files opens as a clip, so no pair may come of them.
    auto file = [&](QString const& name) {
        QString const path = QString::fromStdString(m_dir.path()) + "/" + name;
        QFile out(path);
        // An ASSERT would not compile here, since it returns without a value from a lambda that
        // returns a clip. Opening creates the file with no content.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        return LazyClipPtr(new TOVA::LazyClip(path, 0));
    };
    EXPECT_TRUE(Make3dClipsFromFilenames::get3dClips({file("A001L.K7Q"), file("A001_Lx.K7Q"), file("A001_Rx.K7Q"),
                                                      LazyClipPtr()})
                    .isEmpty());
}

} // namespace
