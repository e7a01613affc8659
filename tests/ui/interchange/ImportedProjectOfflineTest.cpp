// An imported timeline saved as a project and opened while its media is not there keeps every edit,
// picture and sound, through a save of the offline project, a relink and the lists written afterwards.
#include "InterchangeUiTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "interchange/XMLFileExporter.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/ChildRun.h"
#include "support/ModalScript.h"
#include "support/RelinkerAnswer.h"
#include "tests/audio/WavFileBuilder.h"
#include "tests/interchange/ExportTestSupport.h"
#include "timeline/SequenceClip.h"
#include "ui/tools/relink/ClipRelinkingModel.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace interchangeui;
using pellix::test::ModalScript;
using ZarnProject::LazyClipPtr;

namespace {

char const* const kChildVariable = "PELLIX_OFFLINE_PROJECT_CHILD";
char const* const kProjectVariable = "PELLIX_OFFLINE_PROJECT_FILE";
char const* const kMediaVariable = "PELLIX_OFFLINE_PROJECT_MEDIA";

// Track, start, length, name, points, (sound) channel mask and the rate the points count in of every slug
// of a timeline with a clip.
struct EditView
{
    int track;
    long start;
    long duration;
    QString name;
    long in;
    long out;
    unsigned long mask;
    QString rate;
    bool operator==(EditView const& o) const
    {
        return track == o.track && start == o.start && duration == o.duration && name == o.name &&
               in == o.in && out == o.out && mask == o.mask && rate == o.rate;
    }
};

std::ostream& operator<<(std::ostream& os, EditView const& e)
{
    return os << "{" << e.track << ": " << e.start << "+" << e.duration << " " << e.name.toStdString() << " "
              << e.in << ".." << e.out << " mask " << e.mask << " at " << e.rate.toStdString() << "}";
}

std::vector<EditView> editsOf(TIMELINE::TimeLine_Core const& timeline)
{
    std::vector<EditView> edits;
    int index = 0;
    for (TIMELINE::TrackPtr const& track : timeline.getTracks()) {
        for (TIMELINE::SlugPtr const& slug : track->getSlugs()) {
            auto const clip = slug->getClip();
            if (!clip)
                continue;
            bool const sound = clip->getClipType() == 4;
            TOVA::framerate_t const rate = clip->frame_rate_ex();
            edits.push_back({index, long(slug->Start()), long(slug->Duration()), clip->name(), clip->getIn(),
                             clip->getOut(), sound ? ZarnProject::ProjectClipAccess::audioMask(*clip) : 0,
                             rate.denominator
                                 ? QString::number(double(rate.numerator) / double(rate.denominator), 'f', 3)
                                 : QStringLiteral("none")});
        }
        ++index;
    }
    return edits;
}

// The picture from frame 12 and the sound's two channels on two tracks, as the fixture cuts them.
std::vector<EditView> const kEdits{{0, 0, 48, QStringLiteral("A001_C001_0101AB"), 12, 59, 0, "24.000"},
                                   {1, 0, 48, QStringLiteral("S012_T003_ch1"), 24, 71, 1, "24.000"},
                                   {2, 12, 24, QStringLiteral("S012_T003_ch2"), 100, 123, 2, "24.000"}};

LazyClipPtr projectOf(LazyClipPtr const& sequence)
{
    LazyClipPtr const root = ZarnProject::ProjectClipAccess::wrap(
        ZarnProject::ProjectClipAccess::makeBin(QStringLiteral("Project")), 0);
    root->toBinClip()->appendClip(sequence);
    sequence->setParent(root);
    return root;
}

QStringList save(LazyClipPtr const& root, QString const& file)
{
    ZarnProject::ProjectSaver saver;
    saver.saveZip(file, root);
    return saver.getErrorMessages();
}

// The first sequence of a project file as a fresh loader reads it, with the loader's relink items.
boost::shared_ptr<TOVA::SequenceClip> openProject(QString const& file,
                                                  ZarnProject::RelinkItemList* items = nullptr)
{
    ZarnProject::ProjectLoader loader;
    loader.loadZip(file);
    EXPECT_TRUE(loader.getErrorMessages().isEmpty()) << loader.getErrorMessages().join("\n").toStdString();
    EXPECT_TRUE(loader.getWarningMessages().isEmpty())
        << loader.getWarningMessages().join("\n").toStdString();
    LazyClipPtr const root = loader.getProjectRoot();
    if (!root || !root->toBinClip() || root->toBinClip()->getContents().isEmpty())
        return {};
    if (items)
        *items = loader.getRelinkItems();
    return root->toBinClip()->getContents().first()->toSequenceClip();
}

// The relinker as the project's opening shows it: it searches the folder the media went to, then OK.
void relinkFrom(ZarnProject::RelinkItemList const& items, QString const& folder)
{
    pellix::test::relinkThroughTheRelinker(items, folder);
}

bool everyClipLoaded(TIMELINE::TimeLine_Core const& timeline, bool loaded)
{
    for (TIMELINE::TrackPtr const& track : timeline.getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            if (slug->getClip() && slug->getClip()->is_loaded() != loaded)
                return false;
    return true;
}

// The child's half: the project read from disk with its media moved away, saved offline and read again,
// then relinked, saved and read again.
TEST(ImportedProjectOffline, ChildOpensTheProjectWithoutItsMedia)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by AProjectOpenedWithoutItsMediaKeepsEveryCut";
    app();
    QString const file = QString::fromLocal8Bit(std::getenv(kProjectVariable));
    QString const media = QString::fromLocal8Bit(std::getenv(kMediaVariable));

    ZarnProject::RelinkItemList items;
    auto const offline = openProject(file, &items);
    ASSERT_TRUE(offline);
    EXPECT_TRUE(everyClipLoaded(*offline->getSequence(), false));
    EXPECT_EQ(editsOf(*offline->getSequence()), kEdits);
    EXPECT_EQ(items.size(), 3);

    // Saved while the media is not there, and read again: nothing is cut.
    QString const offlineFile = file + QStringLiteral(".offline.plx");
    ASSERT_EQ(save(projectOf(ZarnProject::ProjectClipAccess::wrap(offline, 0)), offlineFile), QStringList());
    ZarnProject::RelinkItemList again;
    auto const reread = openProject(offlineFile, &again);
    ASSERT_TRUE(reread);
    EXPECT_EQ(editsOf(*reread->getSequence()), kEdits);

    // Relinked: online, exactly as saved, and so after another save.
    relinkFrom(again, media);
    EXPECT_TRUE(everyClipLoaded(*reread->getSequence(), true));
    EXPECT_EQ(editsOf(*reread->getSequence()), kEdits);
    QString const relinkedFile = file + QStringLiteral(".relinked.plx");
    ASSERT_EQ(save(projectOf(ZarnProject::ProjectClipAccess::wrap(reread, 0)), relinkedFile), QStringList());
    auto const relinked = openProject(relinkedFile);
    ASSERT_TRUE(relinked);
    EXPECT_TRUE(everyClipLoaded(*relinked->getSequence(), true));
    EXPECT_EQ(editsOf(*relinked->getSequence()), kEdits);

    // The xmeml written of it holds the same cuts for our reader.
    fileexport::XMLFileExporter xml({relinked->getSequence()}, {});
    QString const xmlPath = file + QStringLiteral(".xml");
    ASSERT_TRUE(xml.save(xmlPath)) << xml.refusal().toStdString();
    ImportFixture f;
    f.manager->importFrom(xmlPath);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    auto const back =
        boost::dynamic_pointer_cast<TOVA::SequenceClip>(f.receiver.clipLists[0].value(0)->getClip());
    ASSERT_TRUE(back);
    EXPECT_EQ(editsOf(*back->getSequence()), kEdits) << pellix::test::readFileBytes(xmlPath).toStdString();
}

TEST(ImportedProjectOffline, AProjectOpenedWithoutItsMediaKeepsEveryCut)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the parent's case";
    ImportFixture f;
    QString const clip = f.makeClip(1, 10 * 3600 * 24, 24, 80);
    QString const sound = f.write(QStringLiteral("media/Sound Roll 1/S012_T003_001.wav"),
                                  pellix::test::WavFileBuilder()
                                      .fmt(1, 2, 48000, 16)
                                      .data(pellix::test::WavFileBuilder::samples(48000 * 8, 2, 2))
                                      .bytes());
    QByteArray xml = pellix::test::interchangeFixture(QStringLiteral("picture-and-two-sound-tracks.xml"));
    xml.replace("@CLIP@", QUrl::toPercentEncoding(clip, "/"));
    xml.replace("@SOUND@", QUrl::toPercentEncoding(sound, "/"));
    f.manager->importFrom(f.write(QStringLiteral("scene.xml"), xml));
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    LazyClipPtr const imported = f.receiver.clipLists[0].value(0);
    ASSERT_TRUE(imported && imported->toSequenceClip());
    ASSERT_EQ(editsOf(*imported->toSequenceClip()->getSequence()), kEdits);

    QString const file = f.tree.path(QStringLiteral("Scene.plx"));
    ASSERT_EQ(save(projectOf(imported), file), QStringList());
    // The card is unmounted: its folder is somewhere else now.
    QString const moved = f.tree.path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(f.tree.path(QStringLiteral("media")), moved));

    auto const child = pellix::test::runCaseInFreshProcess(
        kChildVariable, QStringLiteral("ImportedProjectOffline.ChildOpensTheProjectWithoutItsMedia"),
        {{QString::fromLatin1(kProjectVariable), file}, {QString::fromLatin1(kMediaVariable), moved}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

} // namespace
