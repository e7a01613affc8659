// Still sequences and stills of one name in one folder, or in the master sidecar folder, each with a
// sidecar of its own; and the files stored under the name they all shared before.
#include "SidecarTestSupport.h"

#include "clip/kinds/StillSequenceClip.h"
#include "core/CapturedLog.h"

#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace SidecarTest;
using TOVA::StillSequenceClip;

namespace {

// Restores the process-wide master sidecar folder.
class MasterFolder
{
public:
    explicit MasterFolder(QString const& folder) : m_saved(TOVA::Clip::MasterVMKPath())
    {
        TOVA::Clip::SetMasterVMKPath(folder);
    }
    ~MasterFolder() { TOVA::Clip::SetMasterVMKPath(m_saved); }

private:
    QString m_saved;
};

QString makeFolder(pellix::test::TempDir const& dir, QString const& name)
{
    QString const path = QString::fromStdString(dir.path()) + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

// Four frames named as the pattern gives them ("shot_%1.tif" with 0001 to 0004).
void writeFrames(QString const& folder, QString const& pattern, int count = 4)
{
    for (int i = 1; i <= count; ++i)
        pellix::test::writeStill(
            (folder + QLatin1Char('/') + pattern.arg(i, 4, 10, QLatin1Char('0'))).toStdString(), 8, 4, i);
}

boost::shared_ptr<StillSequenceClip> opened(QString const& path)
{
    auto clip = boost::make_shared<StillSequenceClip>(path);
    EXPECT_TRUE(clip->is_loaded()) << path.toStdString();
    clip->loadVmk();
    return clip;
}

QString lookOf(StillSequenceClip const& clip)
{
    return clip.getLookSettings()->Name().get();
}

std::vector<QString> framesOf(StillSequenceClip const& clip)
{
    std::vector<QString> names;
    for (long i = 0; i < clip.frame_count(); ++i)
        names.push_back(QFileInfo(clip.getFilenameForFrame(i)).fileName());
    return names;
}

// Gives the clip a look of the name and deletes its second frame, as the editor's Accept does.
void gradeAndDeleteSecond(StillSequenceClip& clip, QString const& look)
{
    clip.getLookSettings()->Name().set(look);
    clip.getFileMapTransaction();
    ASSERT_TRUE(clip.applyCmd(TOVA::DeleteCmd{1, 2}));
    clip.commitFileMapTransaction();
    ASSERT_TRUE(clip.saveToVmk());
}

// A sidecar written before sequences had names of their own: one look named "shared".
QByteArray sharedSidecar()
{
    return document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/>"
                    "<primary type=\"guid\" value=\"aaaaaaaa-0000-0000-0000-000000000007\"/><looklist>"
                    "<look id=\"aaaaaaaa-0000-0000-0000-000000000007\" name=\"shared\"><lookmodules>"
                    "<module name=\"K7QIPS\" order=\"0\"><kelvin type=\"float\" value=\"4300.00000\"/>"
                    "</module></lookmodules></look></looklist></looks>");
}

QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One shot rendered both ways side by side, and a still named as the sequences: a grade and a frame
// deleted on one never reach another, beside the clips and in the master folder.
TEST(VmkStillSidecarNames, SequencesAndAStillOfOneNameKeepTheirOwnGradesAndEdits)
{
    for (bool master : {false, true}) {
        SCOPED_TRACE(master ? "in the master folder" : "beside the clips");
        pellix::test::TempDir dir;
        QString const shots = makeFolder(dir, QStringLiteral("shots"));
        QString const again = makeFolder(dir, QStringLiteral("again"));
        MasterFolder const folder(master ? makeFolder(dir, QStringLiteral("master")) : QString());
        writeFrames(shots, QStringLiteral("shot_%1.tif"));
        writeFrames(shots, QStringLiteral("shot_%1.dpx"));
        writeFrames(again, QStringLiteral("shot_%1.tif"));
        pellix::test::writeStill((shots + QStringLiteral("/shot_.tif")).toStdString(), 8, 4, 9);

        auto const tiff = opened(shots + QStringLiteral("/shot_0002.tif"));
        auto const dpx = opened(shots + QStringLiteral("/shot_0001.dpx"));
        auto const elsewhere = opened(again + QStringLiteral("/shot_0001.tif"));
        auto const still = opened(shots + QStringLiteral("/shot_.tif"));
        QString const untouched = lookOf(*dpx);
        gradeAndDeleteSecond(*tiff, QStringLiteral("tiff grade"));
        gradeAndDeleteSecond(*dpx, QStringLiteral("dpx grade"));

        // Each opens again, in a clip of its own, with its own grade and frames; the others with none.
        auto const tiffAgain = opened(shots + QStringLiteral("/shot_0004.tif"));
        auto const dpxAgain = opened(shots + QStringLiteral("/shot_0003.dpx"));
        EXPECT_EQ(lookOf(*tiffAgain), QStringLiteral("tiff grade"));
        EXPECT_EQ(lookOf(*dpxAgain), QStringLiteral("dpx grade"));
        EXPECT_EQ(framesOf(*tiffAgain),
                  (std::vector<QString>{"shot_0001.tif", "shot_0003.tif", "shot_0004.tif"}));
        EXPECT_EQ(framesOf(*dpxAgain),
                  (std::vector<QString>{"shot_0001.dpx", "shot_0003.dpx", "shot_0004.dpx"}));
        auto const elsewhereAgain = opened(again + QStringLiteral("/shot_0002.tif"));
        auto const stillAgain = opened(shots + QStringLiteral("/shot_.tif"));
        EXPECT_EQ(lookOf(*elsewhereAgain), untouched);
        EXPECT_EQ(elsewhereAgain->frame_count(), 4);
        EXPECT_EQ(lookOf(*stillAgain), untouched);

        // Two sidecars, where the clips write them, and none for the clips never saved.
        QString const written = master ? TOVA::Clip::MasterVMKPath() : shots;
        EXPECT_EQ(QDir(written).entryList({QStringLiteral("*.VMK")}, QDir::Files).size(), 2);
        EXPECT_FALSE(QFileInfo::exists(elsewhere->getVmkPaths().first()));
        EXPECT_FALSE(QFileInfo::exists(still->getVmkPaths().first()));
        EXPECT_TRUE(QDir(again).entryList({QStringLiteral("*.VMK")}, QDir::Files).isEmpty());
    }
}

// Sidecars stored under the name every still of a name shared: read by the one clip that claims it, left
// (and said) when two would take it, and never changed.
TEST(VmkStillSidecarNames, ASharedNameIsReadOnlyByItsOneClaimantAndLeftWhenTwoClaimIt)
{
    struct Case
    {
        char const* name;
        char const* opened;
        char const* neighbours; // files beside it, blank-separated
        char const* shared;     // where the file of the shared name stands, below the test folder
        // The other clip named when the file is left; none when the opened clip takes it.
        char const* otherClaimant;
    } const cases[] = {
        {"a sequence alone", "shot_0001.tif", "", "clips/shot_.VMK", nullptr},
        {"a sequence in the master folder", "shot_0001.tif", "", "master/shot_.VMK", nullptr},
        {"a tiff and a dpx sequence", "shot_0001.tif", "shot_0001.dpx shot_0002.dpx", "clips/shot_.VMK",
         "shot_0001.dpx"},
        {"two spellings of one extension", "shot_0001.tif", "shot_0001.TIF", "clips/shot_.VMK",
         "shot_0001.TIF"},
        {"a still beside a sequence of its name", "clip.0001.tif", "clip.tif", "clips/clip.VMK", "clip.tif"},
        {"the sequence beside the still", "clip.tif", "clip.0001.tif", "clips/clip.VMK", "clip.0001.tif"},
        {"a sound file's own sidecar", "clip.0001.tif", "clip.wav", "clips/clip.VMK", "clip.wav"},
        {"sequences named by their numbers alone", "0001.tif", "0001.dpx", "clips/.VMK", "0001.dpx"},
        {"a master folder's file claimed twice", "shot_0001.tif", "shot_0001.dpx", "master/shot_.VMK",
         "shot_0001.dpx"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::TempDir dir;
        QString const clips = makeFolder(dir, QStringLiteral("clips"));
        bool const inMaster = QLatin1String(c.shared).startsWith(QLatin1String("master/"));
        bool const taken = !c.otherClaimant;
        MasterFolder const folder(inMaster ? makeFolder(dir, QStringLiteral("master")) : QString());
        QString const opening = clips + QLatin1Char('/') + QLatin1String(c.opened);
        pellix::test::writeStill(opening.toStdString(), 8, 4, 1);
        for (QString const& name :
             QString::fromLatin1(c.neighbours).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (name.endsWith(QLatin1String(".wav")))
                writeFile(clips + QLatin1Char('/') + name, QByteArray("RIFF"));
            else
                pellix::test::writeStill((clips + QLatin1Char('/') + name).toStdString(), 8, 4, 2);
        }
        QString const shared =
            QString::fromStdString(dir.path()) + QLatin1Char('/') + QLatin1String(c.shared);
        QByteArray const stored = sharedSidecar();
        writeFile(shared, stored);

        CapturedLog const log;
        auto const clip = opened(opening);
        EXPECT_EQ(lookOf(*clip) == QStringLiteral("shared"), taken);
        EXPECT_EQ(clip->getVmkPaths().contains(shared), taken);
        EXPECT_TRUE(log.contains(shared.toStdString())) << "the shared file is named";
        if (c.otherClaimant) {
            EXPECT_TRUE(log.contains(c.otherClaimant)) << "the other claimant is named";
        }

        // A save writes the clip's own file; the shared one stays as it was, for whatever else reads it.
        clip->getLookSettings()->Name().set(QStringLiteral("its own"));
        ASSERT_TRUE(clip->saveToVmk());
        EXPECT_EQ(readAll(shared), stored);
        EXPECT_NE(clip->getVmkPaths().first(), shared);
        EXPECT_EQ(lookOf(*opened(opening)), QStringLiteral("its own"));
    }
}
