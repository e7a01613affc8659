// Item sidecars in a saved project as other saves left them: two items of one id, each with a sidecar of
// that name in the archive, and a sidecar that unpacks to far more than a sidecar holds.
#include "ProjectTestTree.h"
#include "project/legacy/LegacyProjectFixture.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/Clip3d.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "project/ProjectSettings.h"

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
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

} // namespace

// A 3D pair saved with its left eye's id beside that eye (as earlier saves did) wrote two sidecars of one
// name; each item reads its own, the later one is given an id of its own and the clash is named, and the
// project saved again holds no clash.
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
