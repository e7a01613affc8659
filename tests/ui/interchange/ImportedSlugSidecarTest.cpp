// A grade given to a slug of an imported list is the project's: the camera clip's own sidecar beside its
// media keeps the clip's range and look, whatever the list cut and the slug was given.
#include "InterchangeUiTestSupport.h"

#include "core/FileStamp.h"
#include "look/ClipLookSettings.h"
#include "support/SidecarAutoSaveOn.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace interchangeui;

namespace {

QByteArray const kTwoEvents = "TITLE: SCENE\nFCM: NON-DROP FRAME\n\n"
                              "001  A001C001 V     C        10:00:01:00 10:00:02:00 01:00:00:00 01:00:01:00\n"
                              "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
                              "002  A001C001 V     C        10:00:02:00 10:00:03:00 01:00:01:00 01:00:02:00\n"
                              "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n";

QByteArray bytesOf(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<float> kelvinsOf(TIMELINE::Track const& track)
{
    std::vector<float> kelvins;
    for (auto const& slug : track.getSlugs())
        kelvins.push_back(slug->getClip() ? slug->getClip()->getLookSettings()->Kelvin().get() : 0.0f);
    return kelvins;
}

} // namespace

// Two events of one clip imported from an EDL, 3000 K given to the second slug: nothing is written beside
// the media, a clip opened afresh has the camera clip's range and white balance, and the list imported
// again gives both slugs the camera clip's look.
TEST(ImportedSlugSidecar, AGradeOnAnImportedSlugLeavesTheCameraClipsSidecarAlone)
{
    ImportFixture f;
    pellix::test::SidecarAutoSaveOn const autoSave;
    AutoSaveVmkManager* const manager = autoSave.manager();
    QString const media = f.makeClip(1, 10 * 3600 * 24, 24, 100);
    {
        auto const camera = ClipFactory::clip(media, 0);
        ASSERT_TRUE(camera && camera->is_loaded());
        camera->getLookSettings()->Kelvin().set(5600.0f);
        ASSERT_TRUE(camera->saveToVmk());
    }
    QString const sidecar = ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString());
    QByteArray const before = bytesOf(sidecar);
    FileStamp const stampBefore = FileStamp::of(sidecar);
    ASSERT_FALSE(before.isEmpty());

    f.manager->importFrom(f.write(QStringLiteral("scene.edl"), kTwoEvents));
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    TIMELINE::TrackPtr const track = f.receiver.sequences[0]->getTrack(0);
    ASSERT_EQ(slugsOf(*track), (std::vector<SlugView>{{0, 24, QStringLiteral("A001_C001_0101AB"), 24, 47},
                                                      {24, 24, QStringLiteral("A001_C001_0101AB"), 48, 71}}));
    TIMELINE::SlugPtr const second = track->getSlugs().at(1);
    for (TIMELINE::SlugPtr const& slug : track->getSlugs())
        EXPECT_FALSE(manager->isRegistered(slug->getClip()));
    second->getClip()->getLookSettings()->Kelvin().set(3000.0f);
    second->getClip()->colorCorrectionChanged();
    autoSave.saveWhatIsQueued();
    EXPECT_TRUE(bytesOf(sidecar) == before) << bytesOf(sidecar).toStdString();
    EXPECT_TRUE(FileStamp::of(sidecar) == stampBefore);

    auto const opened = ClipFactory::clip(media, 0);
    ASSERT_TRUE(opened && opened->is_loaded());
    EXPECT_EQ(opened->getIn(), 0);
    EXPECT_EQ(opened->getOut(), 99);
    EXPECT_FLOAT_EQ(opened->getLookSettings()->Kelvin().get(), 5600.0f);

    f.manager->importFrom(f.tree.path(QStringLiteral("scene.edl")));
    ASSERT_EQ(f.receiver.sequences.size(), 2);
    EXPECT_EQ(kelvinsOf(*f.receiver.sequences[1]->getTrack(0)), (std::vector<float>{5600.0f, 5600.0f}));
    EXPECT_EQ(kelvinsOf(*track), (std::vector<float>{5600.0f, 3000.0f}));
}
