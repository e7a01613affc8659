/*
 * Checks the behaviour a clip has whatever its media: where its sidecar lies, what it is called,
 * how its id and cache keys are formed, and how a listener can keep it open. The clips come from
 * makeTestClip, so no media is opened and the paths need not exist. Two things reach beyond a
 * single clip: the master sidecar folder, which MasterFolder puts back at the end of a scope, and
 * the captured log, which CloseVeto reads after the refusal.
 */
#include "ClipTestSupport.h"

#include "clip/ClipMetadataStore.h"
#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "imaging/core/LogCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using pellix::test::makeTestClip;
using TOVA::Clip;

namespace {

// Restores the master sidecar folder, which is process-wide.
class MasterFolder
{
public:
    // m_saved is filled in the initializer list, before the body replaces the folder, so it holds
    // the previous value. Guards in nested or successive scopes therefore unwind correctly, even
    // when an expectation fails in between.
    explicit MasterFolder(QString const& folder) : m_saved(Clip::MasterVMKPath())
    {
        Clip::SetMasterVMKPath(folder);
    }
    ~MasterFolder() { Clip::SetMasterVMKPath(m_saved); }

private:
    QString m_saved;
};

} // namespace

TEST(ClipTest, SidecarPathRule)
{
    // A K7Q base name loses its last four characters: A001_C002_0101AB_001 and
    // A001_C002_0101AB_002 both become A001_C002_0101AB, so the two files share one sidecar, while
    // 1234 leaves nothing before .VMK. The master folder is joined with a slash even if it already
    // ends in one.
    const struct
    {
        char const* clip;
        char const* master;
        char const* sidecar;
    } cases[] = {
        {"/media/A001_C002_0101AB_001.K7Q", "", "/media/A001_C002_0101AB.VMK"},
        {"/media/A001_C002_0101AB_002.k7q", "", "/media/A001_C002_0101AB.VMK"},
        {"/media/A001_C002_0101AB_001.K7Q", "/sidecars", "/sidecars/A001_C002_0101AB.VMK"},
        {"/media/A001_C002_0101AB_001.K7Q", "/sidecars/", "/sidecars//A001_C002_0101AB.VMK"},
        {"/audio/take.WAV", "", "/audio/take.VMK"},
        {"/audio/take.1.wav", "", "/audio/take.1.VMK"},
        {"/audio/song.mp3", "", "/audio/song.mp3.VMK"},
        // A sequence keeps its name, the kind of its frame number and its extension as written; a single
        // still its whole file name.
        {"/seq/shot.0001.dpx", "", "/seq/shot#.dpx.VMK"},
        {"/seq/shot_0001.tif", "", "/seq/shot_#.tif.VMK"},
        {"/seq/shot_0002.TIF", "", "/seq/shot_#.TIF.VMK"},
        {"/seq/shot_0001.dpx", "", "/seq/shot_#.dpx.VMK"},
        {"/seq/shot_01-00-00-01.dpx", "", "/seq/shot_#-#-#-#.dpx.VMK"},
        {"/seq/shot_.tif", "", "/seq/shot_.tif.VMK"},
        {"/seq/plate.dpx", "", "/seq/plate.dpx.VMK"},
        {"/seq/clip.tif", "", "/seq/clip.tif.VMK"},
        {"/seq/clip.0001.tif", "", "/seq/clip#.tif.VMK"},
        // Names that start with their frame number are no hidden file, and stay apart from a name ahead.
        {"/seq/0001.tif", "", "/seq/#.tif.VMK"},
        {"/seq/0001a.tif", "", "/seq/#a.tif.VMK"},
        {"/seq/a0001.tif", "", "/seq/a#.tif.VMK"},
        // Outside the still grammar the complete base name stays.
        {"/seq/caf\u00e9_0001.tif", "", "/seq/caf\u00e9_0001.VMK"},
        // In the master folder a still's name carries its folder's tag.
        {"/seq/shot_0001.tif", "/m", "/m/shot_#.tif.73245522f6b4.VMK"},
        {"/seq/./shot_0002.tif", "/m", "/m/shot_#.tif.73245522f6b4.VMK"},
        {"/other/shot_0001.tif", "/m", "/m/shot_#.tif.ce03d8fdb5a8.VMK"},
        {"/clips/1234.K7Q", "", "/clips/.VMK"},
    };
    // The tag in the master folder follows the cleaned folder path: /seq and /seq/. give the same
    // tag and /other a different one. Without it the two shot_#.tif sequences would share one
    // sidecar there.
    for (auto const& c : cases)
        EXPECT_EQ(Clip::getVmkPathForClip(c.clip, c.master), c.sidecar) << c.clip << " in " << c.master;
}

TEST(ClipTest, SidecarCandidatesMasterFirst)
{
    // One clip serves both halves, so its candidate paths must follow the master folder set at the
    // time of the call and not the one at construction.
    auto clip = makeTestClip("/media/A001_C002_0101AB_001.K7Q");
    {
        MasterFolder none{QString()};
        EXPECT_EQ(clip->getVmkPaths(), QStringList({"/media/A001_C002_0101AB.VMK"}));
    }
    MasterFolder master{"/sidecars"};
    EXPECT_EQ(clip->getVmkPaths(),
              QStringList({"/sidecars/A001_C002_0101AB.VMK", "/media/A001_C002_0101AB.VMK"}));
}

TEST(ClipTest, Names)
{
    // Two cuts of take.1.wav: the default name ends at the first dot, base_name() at the last one.
    // The dot in the folder b.c plays no part.
    auto clip = makeTestClip("/a/b.c/take.1.wav");
    EXPECT_EQ(clip->defaultName(), "take");
    EXPECT_EQ(clip->name(), "take");
    EXPECT_EQ(clip->base_name(), "take.1");
}

TEST(ClipTest, IdIsMadeOnceAndShared)
{
    auto clip = makeTestClip();
    const QString id = clip->getId();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$",
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(clip->getId(), id);

    // An id that was set to empty counts as set, so getId() returns it and makes no new one.
    auto empty = makeTestClip();
    empty->setId(QString());
    EXPECT_EQ(empty->getId(), QString());

    auto other = makeTestClip();
    // The two clips now share one id holder, not a copied text: the later setId() on one is seen
    // through the other.
    other->internalSetId(clip->internalGetId());
    other->setId("shared");
    EXPECT_EQ(clip->getId(), "shared");
    EXPECT_EQ(other->getId(), "shared");
}

TEST(ClipTest, ConcurrentFirstIdRequestsAgree)
{
    for (int round = 0; round < 20; ++round) {
        // A fresh clip per round, because the first request happens once in a clip's life. The ids
        // vector has its full size before the threads start, so the references they write through
        // stay valid.
        auto clip = makeTestClip();
        std::vector<QString> ids(4);
        std::vector<std::thread> threads;
        for (auto& id : ids)
            threads.emplace_back([&clip, &id] { id = clip->getId(); });
        for (auto& thread : threads)
            thread.join();
        for (auto const& id : ids)
            EXPECT_EQ(id, ids.front());
    }
}

TEST(ClipTest, CacheKeys)
{
    auto clip = makeTestClip();
    clip->setId("ID");
    // The frame number does not enter getKey(), but it does enter getLookKeyUpTo(), where frame 12
    // gives ID12.
    EXPECT_EQ(clip->getKey(5), clip->getKey(6));
    EXPECT_EQ(clip->getKey(5), "ID");
    EXPECT_EQ(clip->getKey(5, {}, {}, {}), "ID");

    boost::shared_ptr<HdrBlendSettings> hdr(new HdrBlendSettings);
    hdr->setHdrSetting(HdrBlendSettings::XFrame);
    boost::shared_ptr<ClipFramingSettings> framing(new ClipFramingSettings);
    // The parts follow in a fixed order: the id, the HDR part, then the framing key as
    // ClipFramingSettings::getKey() returns it for default values.
    EXPECT_EQ(clip->getKey(5, {}, hdr, framing), "IDHeA==CF-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0.000-ECF");

    EXPECT_EQ(clip->getLookKeyUpTo(12, ZarnImageEffect::Saturation, {}), "ID12");
    EXPECT_NE(clip->getLookKeyUpTo(12, ZarnImageEffect::Saturation, {}),
              clip->getLookKeyUpTo(13, ZarnImageEffect::Saturation, {}));
}

TEST(ClipTest, RatingDescriptionAndDefaults)
{
    auto clip = makeTestClip("/m/A.K7Q", 2);
    EXPECT_EQ(clip->getRating(), 0);
    clip->setRating(4);
    EXPECT_EQ(clip->getRating(), 4);

    clip->getMetadata()->items[ClipMetadata::ResolutionFormatName].value = QString("8K FF");
    EXPECT_EQ(clip->description(), "8K FF");
    clip->setHdrMode(Clip::DuospanHdr);
    EXPECT_EQ(clip->description(), "8K FF HDR");
    EXPECT_EQ(makeTestClip("/m/a.wav", 4)->description(), "");

    // The last frame is the count less one, so a clip without frames gives -1 and one with ten
    // gives 9.
    EXPECT_EQ(clip->getLastFrame(), -1);
    clip->setFrames(10);
    EXPECT_EQ(clip->getLastFrame(), 9);
    EXPECT_EQ(Clip::GetHdrModeString(Clip::HdrMode(3)), "Unknown");
    EXPECT_EQ(Clip::GetHdrModeString(Clip::ManualPairing), "Manual Pairing");
    EXPECT_EQ(clip->constructNewLookName(), "New Look");
}

TEST(ClipTest, CloseVeto)
{
    LogCapture log;
    auto clip = makeTestClip();
    // With no slot connected the signal answers true, so a clip nobody holds may close.
    EXPECT_TRUE(clip->aboutToClose());

    int asked = 0;
    clip->aboutToClose.connect([&asked] {
        ++asked;
        return true;
    });
    clip->aboutToClose.connect(TOVA::DenyClipClose("Export job 7"));
    clip->aboutToClose.connect([&asked] {
        ++asked;
        return true;
    });
    // Slots are asked in the order they were connected: the first agrees, DenyClipClose refuses
    // and logs its reason, and the third is skipped.
    EXPECT_FALSE(clip->aboutToClose());
    // The slot after the refusal is not asked.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(log.count("Export job 7 is preventing the clip from closing."), 1);
}
