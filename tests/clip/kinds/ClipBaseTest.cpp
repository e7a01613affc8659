/*
 * Checks the clips that stand for a path rather than for footage: folders, plain files, projects
 * and import sources. Path tests choose the kind, the factory turns a path with a pseudo ending
 * back into a clip, and the calls meant for footage answer with neutral values. Looks and framing
 * are the exception, since the clip really holds those objects and hands the same ones out again.
 */
#include "clip/ClipFactory.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/GenericFileClip.h"
#include "clip/kinds/ImportSourceClip.h"
#include "clip/kinds/ProjectClip.h"
#include "decode/ClipFramingSettings.h"
#include "look/ClipLookSettings.h"

#include <gtest/gtest.h>

namespace {

using TOVA::Clip;

// Import endings match in any letter case, project endings only in lower case. Only the last
// ending counts, so cut.xml.bak is no import source.
TEST(ClipBaseTest, PathTestsFollowTheirCaseRules)
{
    const struct
    {
        const char* path;
        bool importSource;
        bool project;
    } cases[] = {
        {"/a/cut.EDL", true, false},  {"/a/cut.FcpXml", true, false},   {"/a/cut.xml", true, false},
        {"/a/cut.ale", true, false},  {"/a/cut.xml.bak", false, false}, {"", false, false},
        {"/a/show.plx", false, true}, {"/a/show.PLX", false, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(TOVA::ImportSourceClip::isImportSourceClipPath(c.path), c.importSource) << c.path;
        EXPECT_EQ(TOVA::ProjectClip::isProjectClipPath(c.path), c.project) << c.path;
    }
}

TEST(ClipBaseTest, FolderAndFileClipsKeepThePlainPath)
{
    // path() carries an added .folder ending that marks the kind, while getFolderPath() returns
    // the path as it was given.
    boost::shared_ptr<TOVA::FolderClip> folder(new TOVA::FolderClip("/media/CARD/DCIM"));
    EXPECT_EQ(folder->path(), QString("/media/CARD/DCIM.folder"));
    EXPECT_EQ(folder->getFolderPath(), QString("/media/CARD/DCIM"));
    EXPECT_EQ(folder->name(), QString("DCIM"));
    EXPECT_EQ(folder->getClipType(), 7);
    // The name is what follows the last slash, so a path that ends in a slash has an empty one.
    EXPECT_TRUE(TOVA::FolderClip("/media/CARD/").name().isEmpty());

    TOVA::GenericFileClip file("/media/notes.txt");
    EXPECT_EQ(file.path(), QString("/media/notes.txt.file"));
    EXPECT_EQ(file.name(), QString("notes.txt"));
    EXPECT_EQ(file.getClipType(), 14);

    // Tries both flags in opposite states. Either way the copy is a new object of the same kind
    // and path, but with an id of its own.
    for (bool flag : {false, true}) {
        boost::shared_ptr<Clip> copy = folder->copy(flag, !flag);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), folder.get());
        EXPECT_EQ(copy->getClipType(), 7);
        EXPECT_EQ(boost::dynamic_pointer_cast<TOVA::FolderClip>(copy)->getFolderPath(),
                  folder->getFolderPath());
        EXPECT_NE(copy->getId(), folder->getId());
    }
}

// The factory strips the pseudo ending before it builds the clip. If it did not, path() would add
// a second one and give Cards.folder.folder.
TEST(ClipBaseTest, FactoryBuildsPathOnlyKindsFromPseudoPaths)
{
    boost::shared_ptr<Clip> folder = ClipFactory::clip("/x/Cards.folder", 0);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->path(), QString("/x/Cards.folder"));
    EXPECT_EQ(folder->name(), QString("Cards"));
    boost::shared_ptr<Clip> file = ClipFactory::clip("/x/notes.txt.file", 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path(), QString("/x/notes.txt.file"));
}

TEST(ClipBaseTest, AnswersNeutrallyAndHoldsItsMembers)
{
    boost::shared_ptr<Clip> clip(new TOVA::ProjectClip("/a/show.plx"));
    EXPECT_TRUE(clip->is_loaded());
    EXPECT_TRUE(clip->error_text().isEmpty());
    EXPECT_EQ(clip->getClipType(), 11);
    EXPECT_TRUE(clip->loadVmk());
    QByteArray bytes("untouched");
    // Saving reports success without writing, so callers must not take true as a sign that the
    // buffer was filled.
    EXPECT_TRUE(clip->saveToVmk(bytes));
    EXPECT_EQ(bytes, QByteArray("untouched"));
    EXPECT_EQ(clip->frame_count(), 0);
    EXPECT_EQ(clip->source_size(), QSize(-1, -1));
    EXPECT_EQ(clip->frame_size(TOVA::ModeFull), QSize(-1, -1));
    EXPECT_EQ(clip->customSize(), QSize(-1, -1));
    EXPECT_EQ(clip->frame_rate_ex().numerator, 0u);

    // The setter is ignored and the version stays 2, whatever is passed in.
    for (int version : {0, 1, 3}) {
        clip->setColorVersion(version);
        EXPECT_EQ(clip->getColorVersion(), 2);
    }

    // There is a single look, and each of these calls returns that same object. Even addNewLook
    // creates nothing, so editing the result changes the one shared look.
    QList<boost::shared_ptr<ClipLookSettings>> looks = clip->getLooks();
    ASSERT_EQ(looks.size(), 1);
    ASSERT_TRUE(looks.first());
    EXPECT_EQ(looks.first(), clip->getLookSettings());
    EXPECT_EQ(looks.first(), clip->addNewLook(false));
    EXPECT_EQ(looks.first(), clip->getMetaLookSettings());
    EXPECT_FALSE(clip->getLookById("any"));

    boost::shared_ptr<ClipFramingSettings> framing(new ClipFramingSettings);
    clip->setFramingSettings(framing);
    EXPECT_EQ(clip->getFramingSettings(), framing);
    EXPECT_EQ(clip->getMetaFrameGuideFramingSettings(), framing);
    // The index makes no difference: 0 and 5 give the same non-null object.
    EXPECT_EQ(clip->getAuxiliaryMetadata(0), clip->getAuxiliaryMetadata(5));
    EXPECT_TRUE(clip->getAuxiliaryMetadata(0));

    // With no frames there is no range to set, so the out point stays 0.
    clip->setInAndOut(3, 9);
    EXPECT_EQ(clip->getOut(), 0);
    clip->addMarker(boost::shared_ptr<K7QMarker>());
    EXPECT_TRUE(clip->getMarkers().isEmpty());
}

} // namespace
