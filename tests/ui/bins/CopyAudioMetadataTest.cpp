/*
 * Checks how scene, take and note travel between audio files and clips. A bit mask picks the
 * fields, fromAudio or fromClip reads them into a Values map, and toClip writes that map to the
 * clip's info, touching only the keys it holds. Undo rests on the same pair: fromClip keeps the
 * old texts and toClip puts them back. The last test checks that the dialog's boxes and its mask
 * agree.
 */
#include "ui/bins/model/CopyAudioMetadata.h"

#include "BinsTestSupport.h"
#include "audio/AudioClipData.h"
#include "audio/WavFileBuilder.h"
#include "clip/Clip.h"
#include "clip/ClipZarnInfo.h"
#include "ui/bins/model/CopyAudioMetadataDialog.h"

#include <QCheckBox>

namespace {

using pellix::test::WavFileBuilder;
using Values = CopyAudioMetadata::Values;

class CopyAudioMetadataTest : public BinsTest
{
protected:
    // A broadcast WAV whose iXML carries these texts (no iXML chunk when `ixml` is null).
    std::string bwf(char const* name, char const* ixml)
    {
        std::string const path = m_dir.path() + "/" + name;
        WavFileBuilder file;
        file.fmt(1, 1, 48000, 16).bext("rec", "2026-12-19", 0).data(WavFileBuilder::samples(480, 1, 2));
        // Without the iXML chunk the file still has its bext chunk, so it remains a broadcast WAV
        // that simply offers none of the fields.
        if (ixml)
            file.chunk("iXML", ixml);
        file.write(path);
        return path;
    }
};

TEST_F(CopyAudioMetadataTest, TheRecordersFieldsReachTheClipAndAnEmptySceneClearsIt)
{
    AudioClipData const audio(QString::fromStdString(
        bwf("take.wav", "<?xml version=\"1.0\"?><BWFXML><SCENE></SCENE><TAKE>4</TAKE><NOTE>wide</NOTE>"
                        "<TAPE>T1</TAPE></BWFXML>")));
    // Mask 7 asks for the three fields. The empty SCENE arrives as an empty text and not as a
    // missing entry, and TAPE is passed over.
    Values const all = CopyAudioMetadata::fromAudio(audio, 7);
    EXPECT_EQ(all, (Values{{CopyAudioMetadata::Scene, ""}, {CopyAudioMetadata::Take, "4"},
                           {CopyAudioMetadata::Note, "wide"}}));
    // Bit 2 is Take; bit 8 belongs to no field and adds nothing.
    EXPECT_EQ(CopyAudioMetadata::fromAudio(audio, 2 | 8), (Values{{CopyAudioMetadata::Take, "4"}}));

    boost::shared_ptr<TOVA::Clip> const clip = rawClip();
    ClipZarnInfo& info = *clip->getZarnInfo();
    info.setValue("scene", "12A", "string");
    info.setValue("director", "kept", "string");
    // The generated clip may or may not have a take, so both its presence and its text are noted
    // and compared after a copy that leaves Take out.
    bool const hadTake = info.contains("take");
    QString const take = info.getString("take");
    CopyAudioMetadata::toClip(clip, CopyAudioMetadata::fromAudio(audio, CopyAudioMetadata::Scene | CopyAudioMetadata::Note));
    // Clearing means the key stays with an empty text; "12A" is overwritten, not removed.
    EXPECT_TRUE(info.contains("scene"));
    EXPECT_EQ(info.getString("scene"), "");
    EXPECT_EQ(info.getString("note"), "wide");
    EXPECT_EQ(info.contains("take"), hadTake);
    EXPECT_EQ(info.getString("take"), take);
    EXPECT_EQ(info.getString("director"), "kept");

    AudioClipData const bare(QString::fromStdString(bwf("bare.wav", nullptr)));
    EXPECT_TRUE(CopyAudioMetadata::fromAudio(bare, 7).isEmpty());
}

TEST_F(CopyAudioMetadataTest, KeptValuesRestoreTheClipAndAClipWithoutExternalAudioIsUntouched)
{
    boost::shared_ptr<TOVA::Clip> const clip = rawClip();
    ClipZarnInfo& info = *clip->getZarnInfo();
    info.setValue("take", "7", "string");
    EXPECT_TRUE(CopyAudioMetadata::fromClip(clip, 0).isEmpty());
    Values const kept = CopyAudioMetadata::fromClip(clip, 7);
    // Unset fields are kept as empty texts instead of being left out, which is why restoring them
    // later creates their keys.
    EXPECT_EQ(kept, (Values{{CopyAudioMetadata::Scene, ""}, {CopyAudioMetadata::Take, "7"},
                            {CopyAudioMetadata::Note, ""}}));

    // The clip has no matched audio file: nothing to copy, nothing written.
    EXPECT_TRUE(CopyAudioMetadata::fromAudio(clip, 7).isEmpty());
    QStringList const before = info.getKeys();
    CopyAudioMetadata::toClip(clip, CopyAudioMetadata::fromAudio(clip, 7));
    // An empty map writes nothing, so not even an empty key may appear.
    EXPECT_EQ(info.getKeys(), before);

    // The undo path: the kept texts come back, and keys unset before are now set, empty, as strings.
    info.setValue("take", "8", "string");
    CopyAudioMetadata::toClip(clip, kept);
    EXPECT_EQ(info.getString("take"), "7");
    EXPECT_TRUE(info.contains("scene"));
    EXPECT_EQ(info.getType("scene"), "string");
    EXPECT_EQ(info.getString("note"), "");
}

TEST_F(CopyAudioMetadataTest, TheDialogChecksExactlyTheChosenFields)
{
    CopyAudioMetadataDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Copy Audio Metadata to Clip");
    EXPECT_EQ(dialog.getSelectedFields(), 7);
    // 5 is 7 without the 2 for Take.
    dialog.setSelectedFields(5);
    EXPECT_EQ(dialog.getSelectedFields(), 5);
    QStringList checked;
    // The boxes themselves are read, since the getter alone could return the stored number while
    // the wrong boxes are ticked. findChildren follows the order of creation, hence Scene before
    // Note.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->isChecked())
            checked << box->text();
    EXPECT_EQ(checked, (QStringList{"Scene", "Note"}));
}

} // namespace
