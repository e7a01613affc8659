// Item sidecars in a saved project as other saves left them: two items of one id, each with a sidecar of
// that name in the archive, and a sidecar that unpacks to far more than a sidecar holds.
#include "ProjectTestTree.h"
#include "project/legacy/LegacyProjectFixture.h"
#include "support/SidecarAutoSaveOn.h"
#include "support/ZipEntries.h"

#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/Clip3d.h"
#include "core/FileStamp.h"
#include "core/WidgetApplication.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"
#include "project/RelinkItem.h"
#include "project/RelinkItemFactory.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using namespace projecttest;

namespace {

LazyClipPtr itemsRoot()
{
    LazyClipPtr const root = makeBinEntry("root-id", "Project");
    root->toBinClip()->setProjectSettings(boost::make_shared<ZarnProject::ProjectSettings>());
    return root;
}

void saveItems(LazyClipPtr const& root, QString const& file, bool zip = true)
{
    ProjectSaver saver;
    if (zip)
        saver.saveZip(file, root);
    else
        saver.save(ProjectBundleFactory::makeDirectoryBundle(), file, root);
    EXPECT_FALSE(saver.foundError()) << saver.getErrorMessages().join("\n").toStdString();
}

float exposureOf(ClipPtr const& clip)
{
    return clip->getLookSettings()->ExposureAdjust().get();
}

// Replaces one entry of a zip with `size` bytes of spaces, deflated as archivers write them, through
// Python's zipfile.
void replaceWithWhitespace(QString const& zip, QString const& entry, qint64 size)
{
    QString const script = QStringLiteral(
        "import sys, zipfile\n"
        "src, name, size = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
        "with zipfile.ZipFile(src) as z: items = [(i, z.read(i.filename)) for i in z.infolist()]\n"
        "with zipfile.ZipFile(src, 'w') as z:\n"
        "    for info, data in items:\n"
        "        if info.filename == name:\n"
        "            with z.open(zipfile.ZipInfo(name), 'w') as out:\n"
        "                for _ in range(size // (1 << 20)): out.write(b' ' * (1 << 20))\n"
        "                out.write(b' ' * (size % (1 << 20)))\n"
        "        else:\n"
        "            z.writestr(info, data)\n");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, zip, entry, QString::number(size)});
    ASSERT_TRUE(python.waitForFinished(600000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

} // namespace

// A 3D pair keeps its left eye's id: saved beside that eye, it is written under an id of its own. Saved so
// by an earlier version (two sidecars of one name), each item reads its own, the later one is given an id
// of its own and the clash is named, and the project saved again holds no clash.
TEST(ProjectItemSidecars, TwoItemsOfOneIdOpenWithTheirOwnLooksAndTheClashIsNamed)
{
    legacytest::LegacyMedia media;
    ClipPtr const left = ClipFactory::clipWithoutVmk(media.cameraClip(1), 0);
    ClipPtr const right = ClipFactory::clipWithoutVmk(media.cameraClip(2), 0);
    ASSERT_TRUE(left && right);
    left->setId(QStringLiteral("eye"));
    left->getLookSettings()->ExposureAdjust().set(0.4f);
    ClipPtr const pair = ClipFactory::clip3dWithoutVmk(left, right, 0, 0);
    ASSERT_TRUE(pair);
    ASSERT_EQ(pair->getId(), QStringLiteral("eye"));
    boost::static_pointer_cast<TOVA::Clip3d>(pair)->getRightClip()->getLookSettings()->ExposureAdjust().set(
        1.5f);
    LazyClipPtr const root = itemsRoot();
    append(root, ProjectClipAccess::wrap(left, 2));
    append(root, ProjectClipAccess::wrap(pair, 2));
    QTemporaryDir dir;
    QString const file = dir.filePath("Clash.plx");
    saveItems(root, file);
    std::vector<pellix::test::ZipEntry> entries = pellix::test::zipEntries(file);
    QStringList names;
    for (pellix::test::ZipEntry const& entry : entries)
        names << entry.name;
    ASSERT_EQ(names.size(), 3) << names.join(",").toStdString();
    EXPECT_EQ(names.at(0), QStringLiteral("Clash.plx/eye.VMK"));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join(",").toStdString();
    ASSERT_TRUE(names.at(1).endsWith(".VMK"));
    // As an earlier version wrote it: the pair under the eye's id.
    QString const own = names.at(1).section('/', 1).chopped(4);
    for (pellix::test::ZipEntry& entry : entries) {
        entry.name.replace(own, QStringLiteral("eye"));
        entry.bytes.replace(own.toUtf8(), "eye");
    }
    pellix::test::writeZipEntries(file, entries);

    Loaded const loaded = loadProject(file, true);
    ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
    ASSERT_EQ(loaded.warnings.size(), 1) << loaded.warnings.join("\n").toStdString();
    EXPECT_TRUE(loaded.warnings.front().contains("had the id eye of another item in its bin"))
        << loaded.warnings.front().toStdString();
    QList<LazyClipPtr> const items = loaded.root->toBinClip()->getContents();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->getId(), QStringLiteral("eye"));
    EXPECT_NE(items.at(1)->getId(), QStringLiteral("eye"));
    EXPECT_FLOAT_EQ(exposureOf(items.at(0)->getClip()), 0.4f);
    boost::shared_ptr<TOVA::Clip3d> const reopened = items.at(1)->to3dClip();
    ASSERT_TRUE(reopened);
    EXPECT_FLOAT_EQ(exposureOf(reopened->getRightClip()), 1.5f);
    EXPECT_FLOAT_EQ(exposureOf(reopened->getLeftClip()), 0.4f);

    QString const again = dir.filePath("Again.plx");
    saveItems(loaded.root, again);
    Loaded const second = loadProject(again, true);
    ASSERT_TRUE(second.root);
    EXPECT_TRUE(second.warnings.isEmpty()) << second.warnings.join("\n").toStdString();
    QList<LazyClipPtr> const kept = second.root->toBinClip()->getContents();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_NE(kept.at(0)->getId(), kept.at(1)->getId());
    EXPECT_FLOAT_EQ(exposureOf(kept.at(1)->to3dClip()->getRightClip()), 1.5f);
}

// A sidecar that unpacks past the bound is refused before it is unpacked, named with its size, and the
// clip opens with the look it was shot with; a zip (whose header tells the size) and a folder project alike.
TEST(ProjectItemSidecars, ASidecarPastItsBoundIsRefusedAndNamed)
{
    legacytest::LegacyMedia media;
    QString const clipFile = media.cameraClip(1);
    float const asShot = exposureOf(ClipFactory::clipWithoutVmk(clipFile, 0));
    for (bool const zip : {true, false}) {
        SCOPED_TRACE(zip ? "zip" : "folder");
        ClipPtr const clip = ClipFactory::clipWithoutVmk(clipFile, 0);
        clip->setId(QStringLiteral("big"));
        clip->getLookSettings()->ExposureAdjust().set(asShot + 1.0f);
        LazyClipPtr const root = itemsRoot();
        append(root, ProjectClipAccess::wrap(clip, 2));
        QTemporaryDir dir;
        QString const file = dir.filePath("Big.plx");
        saveItems(root, file, zip);
        qint64 const size = ProjectLoader::MaxSidecarBytes + (6 << 20);
        if (zip) {
            replaceWithWhitespace(file, QStringLiteral("Big.plx/big.VMK"), size);
        } else {
            // Sparse: the size is what the loader measures, the disk holds nothing of it.
            QFile sidecar(file + "/big.VMK");
            ASSERT_TRUE(sidecar.resize(size));
        }

        Loaded const loaded = loadProject(file, zip);
        ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
        ASSERT_EQ(loaded.warnings.size(), 1) << loaded.warnings.join("\n").toStdString();
        EXPECT_TRUE(
            loaded.warnings.front().endsWith("unpacks to 70.0 MiB, more than the 64 MiB a sidecar may hold; "
                                             "it takes the sidecar beside its media, if any."))
            << loaded.warnings.front().toStdString();
        QList<LazyClipPtr> const items = loaded.root->toBinClip()->getContents();
        ASSERT_EQ(items.size(), 1);
        EXPECT_FLOAT_EQ(exposureOf(items.front()->getClip()), asShot);
    }
}

namespace {

// What the disk holds at a path, in bytes and file identity: a rewrite renames a new file into place.
struct OnDisk
{
    QByteArray bytes;
    FileStamp stamp;
    static OnDisk of(QString const& path) { return {readFile(path), FileStamp::of(path)}; }
    bool operator==(OnDisk const& o) const { return bytes == o.bytes && stamp == o.stamp; }
};

} // namespace

// A project's picture and sound slugs, opened from its file or relinked to where their media went, keep
// their looks and ranges in the project alone: a grade, a marker and a trim given to them write nothing
// beside their media. The bin's clip of the same file is the camera clip, and its edit still does.
TEST(ProjectItemSidecars, AnOpenedOrRelinkedSlugWritesNoSidecarBesideItsMedia)
{
    legacytest::LegacyMedia media;
    // The countdown is a timer of the application's event loop.
    if (!QCoreApplication::instance())
        testapplication::shared<QCoreApplication>("test_project");
    pellix::test::SidecarAutoSaveOn const autoSave;
    AutoSaveVmkManager* const manager = autoSave.manager();
    QString const camera = media.cameraClip(1, 24);
    QString const sound = media.wav(QStringLiteral("S001.wav"), 48000);
    ClipPtr const cameraClip = ClipFactory::clip(camera, 0);
    ClipPtr const soundClip = ClipFactory::clip(sound, 0);
    ASSERT_TRUE(cameraClip && cameraClip->is_loaded() && soundClip && soundClip->is_loaded());
    // Both media files carry sidecars of their own, as the camera clip's edits left them.
    cameraClip->getLookSettings()->ExposureAdjust().set(0.5f);
    ASSERT_TRUE(cameraClip->saveToVmk());
    soundClip->setRating(2);
    ASSERT_TRUE(soundClip->saveToVmk());
    QString const cameraSidecar = cameraClip->getVmkPath(QString());
    QString const soundSidecar = soundClip->getVmkPath(QString());

    // The edit as a drop from the bin makes it: copies of the clips, trimmed and graded as the project's.
    LazyClipPtr const root = itemsRoot();
    append(root, ProjectClipAccess::wrap(cameraClip, 2));
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    timeline->setId(QStringLiteral("seq"));
    TIMELINE::TrackPtr const video = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
    TIMELINE::TrackPtr const audio = timeline->AppendNewTrack(TIMELINE::TrackAudio, true);
    ClipPtr const picture = cameraClip->copy(false, false);
    picture->setInAndOut(4, 11);
    picture->getLookSettings()->ExposureAdjust().set(1.5f);
    addSlug(video, QStringLiteral("picture"), picture, 0, 11);
    ClipPtr const heard = soundClip->copy(false, false);
    heard->setInAndOut(4, 11);
    addSlug(audio, QStringLiteral("sound"), heard, 0, 11);
    append(root, ProjectClipAccess::wrap(boost::make_shared<TOVA::SequenceClip>(timeline), 2));
    QTemporaryDir dir;
    QString const file = dir.filePath("Edit.plx");
    saveItems(root, file);
    OnDisk const cameraBefore = OnDisk::of(cameraSidecar);
    OnDisk const soundBefore = OnDisk::of(soundSidecar);
    ASSERT_FALSE(cameraBefore.bytes.isEmpty());
    ASSERT_FALSE(soundBefore.bytes.isEmpty());

    Loaded const loaded = loadProject(file, true);
    ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
    QList<LazyClipPtr> const items = loaded.root->toBinClip()->getContents();
    ASSERT_EQ(items.size(), 2);
    auto const sequence = items.at(1)->toSequenceClip();
    ASSERT_TRUE(sequence);
    QList<TIMELINE::TrackPtr> const tracks = sequence->getSequence()->getTracks();
    ASSERT_EQ(tracks.size(), 2);
    ASSERT_EQ(tracks.at(0)->getSlugs().size(), 1);
    ASSERT_EQ(tracks.at(1)->getSlugs().size(), 1);
    TIMELINE::SlugPtr const pictureSlug = tracks.at(0)->getSlugs().front();
    TIMELINE::SlugPtr const soundSlug = tracks.at(1)->getSlugs().front();
    ASSERT_FLOAT_EQ(exposureOf(pictureSlug->getClip()), 1.5f);

    auto const edit = [&](ClipPtr const& clip) {
        clip->getLookSettings()->ExposureAdjust().set(2.0f);
        clip->colorCorrectionChanged();
        clip->addMarker(MarkerFactory::makeMarker(5, 0, QStringLiteral("cut here"), QString(), QString()));
        clip->markersChanged();
        clip->setInAndOut(5, 10);
        clip->boundsChanged();
    };
    for (TIMELINE::SlugPtr const& slug : {pictureSlug, soundSlug}) {
        SCOPED_TRACE(slug->getClip()->path().toStdString());
        EXPECT_FALSE(manager->isRegistered(slug->getClip()));
        edit(slug->getClip());
    }
    autoSave.saveWhatIsQueued();
    EXPECT_TRUE(OnDisk::of(cameraSidecar) == cameraBefore) << readFile(cameraSidecar).toStdString();
    EXPECT_TRUE(OnDisk::of(soundSidecar) == soundBefore) << readFile(soundSidecar).toStdString();

    // The picture's card copied elsewhere and the slug relinked to the copy, as the relinker's OK does.
    QString const moved = dir.filePath("moved");
    ASSERT_TRUE(QDir().mkpath(moved));
    QString const copy = moved + QLatin1Char('/') + QFileInfo(camera).fileName();
    ASSERT_TRUE(QFile::copy(camera, copy));
    ZarnProject::RelinkItemList const relink =
        ZarnProject::RelinkItemFactory::makeSlugRelinkItems(pictureSlug, QByteArray(), true);
    ASSERT_EQ(relink.size(), 1);
    relink.front()->setPath(copy);
    ClipPtr const relinked = pictureSlug->getClip();
    ASSERT_TRUE(relinked && relinked->path() == copy && relinked->is_loaded());
    EXPECT_FALSE(manager->isRegistered(relinked));
    edit(relinked);
    autoSave.saveWhatIsQueued();
    EXPECT_EQ(QDir(moved).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
    EXPECT_TRUE(OnDisk::of(cameraSidecar) == cameraBefore);

    // The bin's clip is the camera clip: its grade reaches the sidecar beside its media.
    ClipPtr const binClip = items.at(0)->getClip();
    ASSERT_TRUE(binClip && manager->isRegistered(binClip));
    binClip->getLookSettings()->ExposureAdjust().set(0.75f);
    binClip->colorCorrectionChanged();
    autoSave.saveWhatIsQueued();
    ClipPtr const reread = ClipFactory::clipWithoutVmk(camera, 0);
    ASSERT_TRUE(reread->loadVmk());
    EXPECT_FLOAT_EQ(exposureOf(reread), 0.75f);
}

// A slug whose own sidecar is damaged loses the source range and the look it kept, and the warning says so
// with its place in the edit; it plays from its clip's first frame for no more frames than it held, so it
// runs into no neighbour.
TEST(ProjectItemSidecars, ASlugThatLostItsSidecarKeepsItsPlaceAndLength)
{
    legacytest::LegacyMedia media;
    QString const camera = media.cameraClip(1, 24);
    float const asShot = exposureOf(ClipFactory::clipWithoutVmk(camera, 0));
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    timeline->setId(QStringLiteral("seq"));
    timeline->setName(QStringLiteral("Edit"));
    TIMELINE::TrackPtr const video = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
    video->setId(QStringLiteral("v"));
    ClipPtr const cut = ClipFactory::clipWithoutVmk(camera, 0);
    cut->setName(QStringLiteral("Cut"));
    cut->setInAndOut(4, 11);
    cut->getLookSettings()->ExposureAdjust().set(asShot + 1.0f);
    addSlug(video, QStringLiteral("cut"), cut, 0, 11);
    ClipPtr const next = ClipFactory::clipWithoutVmk(camera, 0);
    next->setName(QStringLiteral("Next"));
    next->setInAndOut(2, 7);
    addSlug(video, QStringLiteral("next"), next, 8, 7);
    LazyClipPtr const root = itemsRoot();
    append(root, ProjectClipAccess::wrap(boost::make_shared<TOVA::SequenceClip>(timeline), 2));
    QTemporaryDir dir;
    QString const file = dir.filePath("Edit.plx");
    saveItems(root, file);
    std::vector<pellix::test::ZipEntry> entries = pellix::test::zipEntries(file);
    for (pellix::test::ZipEntry& entry : entries)
        if (entry.name == QStringLiteral("Edit.plx/seq/v/cut.VMK"))
            entry.bytes.truncate(entry.bytes.size() / 2);
    pellix::test::writeZipEntries(file, entries);

    Loaded const loaded = loadProject(file, true);
    ASSERT_TRUE(loaded.root) << loaded.errors.join("\n").toStdString();
    EXPECT_EQ(
        loaded.warnings,
        QStringList{"The clip Cut at frames 0 to 7 of track 1 of the sequence \"Edit\" (seq) was loaded "
                    "without its sidecar: Edit.plx/seq/v/cut.VMK is damaged; its source range and look "
                    "went with it: it plays from the clip's first frame, as shot."});
    QList<TIMELINE::SlugPtr> const slugs = loaded.root->toBinClip()
                                               ->getContentAt(0)
                                               ->toSequenceClip()
                                               ->getSequence()
                                               ->getTracks()
                                               .at(0)
                                               ->getSlugs();
    ASSERT_EQ(slugs.size(), 2);
    EXPECT_EQ(slugs[0]->Start(), 0u);
    EXPECT_EQ(slugs[0]->getClip()->getIn(), 0);
    EXPECT_EQ(slugs[0]->getClip()->getOut(), 7);
    EXPECT_FLOAT_EQ(exposureOf(slugs[0]->getClip()), asShot);
    EXPECT_EQ(slugs[1]->Start(), 8u);
    EXPECT_EQ(slugs[1]->getClip()->getIn(), 2);
    EXPECT_EQ(slugs[1]->getClip()->getOut(), 7);
}
