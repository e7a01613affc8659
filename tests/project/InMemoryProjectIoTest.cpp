/*
 * Checks that project trees, timelines and export presets survive being turned into bytes or text
 * and read back, and that unusable input gives a null pointer or empty bytes. Bins go through
 * InMemoryProjectIo as plain bytes; XmlUtilities carries timelines and presets as Base64 text. A
 * timeline travels as the first entry of a root bin, which is why the failure cases build bins by
 * hand and encode them. Presets depend on a codec registered at run time, state that outlives a
 * single call. Several failures are told apart by the message they log.
 */
#include "ProjectTestTree.h"

#include "core/CapturedLog.h"
#include "project/InMemoryProjectIo.h"
#include "project/XmlUtilities.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace projecttest;

// Stands at global scope, outside the unnamed namespace, and is an aggregate, so the test and its
// codec can build one with braces from just a name.
class ExportPreset
{
public:
    QString name;
};

namespace {

TEST(InMemoryProjectIo, StoresAndRestoresABin)
{
    ExampleTree tree;
    QByteArray const bytes = InMemoryProjectIo::storeBinInMemory(tree.sub);
    ASSERT_FALSE(bytes.isEmpty());
    LazyClipPtr const back = InMemoryProjectIo::loadBinFromMemory(bytes);
    ASSERT_TRUE(back);
    auto const bin = back->toBinClip();
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->name(), "Sub bin");
    ASSERT_EQ(bin->getContents().size(), 1);
    QByteArray held;
    EXPECT_TRUE(ProjectClipAccess::heldSidecar(*bin->getContents().first(), held));
    EXPECT_EQ(held, "<sidecar version='2.0' b='2'/>");

    CapturedLog const log;
    // Half of the bytes is no complete document, so loading must give null and log the reason
    // instead of returning a partly filled bin.
    EXPECT_FALSE(InMemoryProjectIo::loadBinFromMemory(bytes.left(bytes.size() / 2)));
    EXPECT_TRUE(log.contains("Error loading memory project"));
    // Storing expects a bin entry; a wrapped single clip is refused with empty bytes.
    EXPECT_TRUE(
        InMemoryProjectIo::storeBinInMemory(ProjectClipAccess::wrap(testClip("c", "/m/c", "c", ""), 0))
            .isEmpty());
    EXPECT_TRUE(log.contains("Error saving in-memory project"));
}

TEST(XmlUtilities, TimelineTextIsOneLineOfBase64AndReadsBack)
{
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(false));
    QByteArray const text = XmlUtilities::saveTimelineToXml(timeline);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9+/]+=*$").match(QString::fromLatin1(text)).hasMatch());
    boost::shared_ptr<TIMELINE::TimeLine_Core> const back = XmlUtilities::loadTimelineFromXml(text);
    ASSERT_TRUE(back);
    // Compares the pointers: reading must build a new timeline, not hand back the one that was
    // saved.
    EXPECT_NE(back, timeline);

    // A timeline with a locked video track of a clip slug and a gap comes back with them.
    ExampleTree const tree;
    boost::shared_ptr<TIMELINE::TimeLine_Core> const edit =
        XmlUtilities::loadTimelineFromXml(XmlUtilities::saveTimelineToXml(tree.timeline));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->getId(), "seq");
    EXPECT_EQ(edit->getName(), "Edit 1");
    EXPECT_EQ(edit->getAudioLayoutDropDown(), 3);
    ASSERT_EQ(edit->getTracks().size(), 2);
    TIMELINE::TrackPtr const video = edit->getTracks().first();
    EXPECT_EQ(video->getId(), "trackV");
    EXPECT_TRUE(video->isLocked());
    ASSERT_EQ(video->getSlugs().size(), 2);
    ASSERT_TRUE(video->getSlugs().first()->getClip());
    EXPECT_EQ(video->getSlugs().first()->getClip()->name(), "C001");
    EXPECT_EQ(video->getSlugs().first()->Start(), 10u);
    EXPECT_EQ(video->getSlugs().at(1)->End(), 148u);

    CapturedLog const log;
    // Empty text and the two bins below stop the loader at different stages, and the logged
    // message shows which stage it was.
    EXPECT_FALSE(XmlUtilities::loadTimelineFromXml(QByteArray()));
    EXPECT_TRUE(log.contains("loadTimelineFromXml() - no root clip"));

    // A bin whose first entry is no sequence.
    LazyClipPtr const bin = makeBinEntry("b", "root", 0);
    append(bin, ProjectClipAccess::makeEntry("/m/a.K7Q", "a", 0));
    // The sequence stands second on purpose: the loader judges the first entry and does not search
    // on for a sequence.
    append(bin, ProjectClipAccess::wrap(boost::shared_ptr<TOVA::Clip>(new TOVA::SequenceClip(timeline)), 0));
    // The stored bytes are encoded here because the loader expects Base64, the form
    // saveTimelineToXml gives.
    EXPECT_FALSE(XmlUtilities::loadTimelineFromXml(InMemoryProjectIo::storeBinInMemory(bin).toBase64()));
    EXPECT_TRUE(log.contains("loadTimelineFromXml() - first clip is not a sequence"));
    EXPECT_FALSE(XmlUtilities::loadTimelineFromXml(
        InMemoryProjectIo::storeBinInMemory(makeBinEntry("e", "root", 0)).toBase64()));
    EXPECT_TRUE(log.contains("loadTimelineFromXml() - root bin is empty"));
}

// A track hidden with its eye stays hidden through a save; only it says so in the file.
TEST(XmlUtilities, AHiddenTrackIsSavedAndReadBackHidden)
{
    ExampleTree tree;
    tree.addLinkedAudio();
    tree.timeline->getTracks().at(1)->setVisible(false);
    boost::shared_ptr<TIMELINE::TimeLine_Core> const back =
        XmlUtilities::loadTimelineFromXml(XmlUtilities::saveTimelineToXml(tree.timeline));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getTracks().size(), 2);
    EXPECT_TRUE(back->getTracks().at(0)->isVisible());
    EXPECT_FALSE(back->getTracks().at(1)->isVisible()) << "the hidden audio track came back shown";
    EXPECT_EQ(back->getTracks().at(1)->getSlugs().size(), 2);

    QByteArray const saved = InMemoryProjectIo::storeBinInMemory(tree.root);
    // The two counts work together: the first finds the hidden track's attribute, the second shows
    // that the visible track did not write one with another value.
    EXPECT_EQ(saved.count("track_hidden=\"true\""), 1);
    EXPECT_EQ(saved.count("track_hidden"), 1);
}

TEST(XmlUtilities, ExportPresetTextGoesThroughTheRegisteredCodec)
{
    boost::shared_ptr<ExportPreset> const preset(new ExportPreset{"ProRes"});
    // Without a registered codec there is nothing to write the preset with, and the result is
    // empty.
    EXPECT_TRUE(XmlUtilities::saveExportPresetToXml(preset).isEmpty());
    XmlUtilities::registerExportPresetXml(
        {[](boost::shared_ptr<ExportPreset> const& p) {
             return QStringLiteral("<ExportPresets version=\"3\"><preset name=\"%1\"/></ExportPresets>")
                 .arg(p->name);
         },
         [](QByteArray const& xml) {
             QList<boost::shared_ptr<ExportPreset>> presets;
             int const at = xml.indexOf("name=\"");
             // The 6 skips the characters of name=" itself. For the text written above, at is 35,
             // the value starts at 41 and the closing quote is at 47, so the length is 47 - 35 - 6
             // = 6, the whole of "ProRes".
             if (at >= 0)
                 presets << boost::shared_ptr<ExportPreset>(
                     new ExportPreset{QString::fromUtf8(xml.mid(at + 6, xml.indexOf('"', at + 6) - at - 6))});
             return presets;
         }});
    QByteArray const text = XmlUtilities::saveExportPresetToXml(preset);
    EXPECT_EQ(QByteArray::fromBase64(text),
              "<ExportPresets version=\"3\"><preset name=\"ProRes\"/></ExportPresets>");
    boost::shared_ptr<ExportPreset> const back = XmlUtilities::loadExportPresetFromXml(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "ProRes");
    EXPECT_FALSE(XmlUtilities::loadExportPresetFromXml("bm90IHhtbA=="));
    // The registration is shared by the whole process, so an empty codec is put back; the first
    // check of this test relies on none being set.
    XmlUtilities::registerExportPresetXml({});
}

} // namespace
