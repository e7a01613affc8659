// What each column kind shows and writes, on generated raw clips with looks, user metadata, external audio
// with an iXML record, and 3D pairs.
#include "BinsTestSupport.h"

#include "audio/ClipBaseAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/Clip3d.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypeConversions.h"

// Fixture around one generated 60-frame clip and a lazy clip wrapping it. Tests change m_clip and
// read through m_lazy, or write through m_lazy and look at m_clip, which works because both reach
// the same clip object.
class BinColumnKindsTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        m_clip = rawClip(60);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // m_clip without a null check.
        ASSERT_TRUE(m_clip);
        m_lazy.reset(new TOVA::LazyClip(m_clip, 2));
    }
    // Looks the column up by its title and reads it for the fixture's clip; tests with another
    // clip call data on the column themselves.
    QVariant show(QString const& title, int role = Qt::DisplayRole) { return column(title)->data(*m_lazy, role); }
    // Puts the value straight into the clip's metadata store, bypassing the columns, so a test can
    // feed them values of the wrong type or out of range.
    void storeItem(ClipMetadata::Key key, QVariant const& value)
    {
        m_clip->getMetadata()->items[key] = {QStringLiteral("item"), value};
    }

    boost::shared_ptr<TOVA::Clip> m_clip;
    LazyClipPtr m_lazy;
};

TEST_F(BinColumnKindsTest, MetadataKindsFormatTheirItems)
{
    // Each stored value is read by both columns, as they treat it differently. Reel pads to three
    // characters with the sign counted, so 5 gives 005 and -1 gives -01, while 1234 is not cut.
    // HDR Mode turns the number into a label, empty when there is none.
    struct Case
    {
        QVariant stored;
        char const* reel;
        char const* hdr;
    };
    Case const cases[] = {
        {5, "005", ""}, // past the labels
        {1234, "1234", ""},
        {1, "001", "Blendlite"},
        {2, "002", "Duospan"},
        {-1, "-01", ""},                 // negative: no label
        {QString(), "000", ""},          // empty text stays empty
        {QStringLiteral("abc"), "000", "No HDR"}, // not a number reads as 0
    };
    for (Case const& c : cases) {
        storeItem(ClipMetadata::ReelId, c.stored);
        storeItem(ClipMetadata::HdrMode, c.stored);
        EXPECT_EQ(show("Reel").toString(), QLatin1String(c.reel)) << c.stored.toString().toStdString();
        EXPECT_EQ(show("HDR Mode").toString(), QLatin1String(c.hdr)) << c.stored.toString().toStdString();
    }
    // A missing item reads as an empty text, not as nothing.
    m_clip->getMetadata()->items.remove(ClipMetadata::CameraId);
    QVariant const missing = show("Camera");
    // Validity is checked apart from the text, because an invalid variant would also convert to an
    // empty string.
    EXPECT_TRUE(missing.isValid());
    EXPECT_TRUE(missing.toString().isEmpty());
    // A clip that does not load: the reel falls back, everything else that needs the clip shows nothing.
    TOVA::LazyClip gone(QStringLiteral("/nowhere/A001_C001_0101AB.K7Q"), 2);
    EXPECT_EQ(column("Reel")->data(gone, Qt::DisplayRole).toString(), "000");
    EXPECT_FALSE(column("Resolution")->data(gone, Qt::DisplayRole).isValid());
    EXPECT_FALSE(column("Rating")->setData(gone, 3, Qt::EditRole));
}

TEST_F(BinColumnKindsTest, DurationAndResolutionOfALoadedClip)
{
    // Both ends count: 57 - 10 + 1 = 48 frames, which the column shows as two seconds at 24 frames
    // each.
    m_clip->setIn(10);
    m_clip->setOut(57);
    EXPECT_EQ(show("Duration").toString(), "00:00:02:00");
    EXPECT_EQ(show("Resolution").toString(), "64x32");
    boost::shared_ptr<TOVA::Clip> const wide = rawClip(1, 4096, 2160);
    TOVA::LazyClip lazyWide(wide, 2);
    EXPECT_EQ(column("Resolution")->data(lazyWide, Qt::DisplayRole).toString(), "4096x2160");
}

TEST_F(BinColumnKindsTest, CheckStateRoleAndDefaultsOfPlainKinds)
{
    boost::shared_ptr<BrowserTableColumn> const path = column("Path");
    EXPECT_EQ(path->entryType(), 6);
    EXPECT_TRUE(path->enumNames().isEmpty());
    EXPECT_TRUE(path->enumValues().isEmpty());
    EXPECT_FALSE(path->requiresClip());
    // 37 is enabled (32), drag enabled (4) and selectable (1); the editable bit (2) is missing, so
    // a view offers no editor.
    EXPECT_EQ(int(path->flags()), 37);
    // Item views draw a check box wherever the check state role gives a valid value, so plain
    // kinds must answer it with an invalid one.
    for (char const* title : {"Path", "Camera", "Reel", "Resolution", "Rating", "Notes", "Kelvin", "Audio"})
        EXPECT_FALSE(show(title, Qt::CheckStateRole).isValid()) << title;
}

TEST_F(BinColumnKindsTest, UserMetadataAndCircle)
{
    boost::shared_ptr<BrowserTableColumn> const notes = column("Notes");
    // 39 is the 37 of a plain column plus the editable bit (2).
    EXPECT_EQ(int(notes->flags()), 39);
    EXPECT_EQ(notes->entryType(), 0);
    EXPECT_TRUE(notes->setData(*m_lazy, QStringLiteral("wide shot"), Qt::EditRole));
    EXPECT_EQ(m_clip->getZarnInfo()->getString("notes"), "wide shot");
    EXPECT_EQ(show("Notes", Qt::EditRole).toString(), "wide shot");

    boost::shared_ptr<BrowserTableColumn> const circle = column("Circle");
    // 55 is 39 plus the user checkable bit (16).
    EXPECT_EQ(int(circle->flags()), 55);
    EXPECT_EQ(circle->entryType(), 3);
    EXPECT_EQ(show("Circle", Qt::CheckStateRole).toInt(), int(Qt::Unchecked)) << "unset";
    // Only a stored 1 reads as checked; another number such as 2 counts as unchecked, just like an
    // unset value.
    for (auto const& stored : {std::make_pair("1", Qt::Checked), std::make_pair("0", Qt::Unchecked),
                               std::make_pair("2", Qt::Unchecked)}) {
        m_clip->getZarnInfo()->setValue("circle", QLatin1String(stored.first), "int");
        EXPECT_EQ(show("Circle", Qt::CheckStateRole).toInt(), int(stored.second)) << stored.first;
    }
    EXPECT_FALSE(show("Circle", Qt::EditRole).isValid());
    // The box takes writes under the check state role alone. Qt::Checked has the value 2 but is
    // stored as 1, the form that the read above recognises.
    EXPECT_FALSE(circle->setData(*m_lazy, 2, Qt::EditRole));
    EXPECT_TRUE(circle->setData(*m_lazy, 2, Qt::CheckStateRole));
    EXPECT_EQ(m_clip->getZarnInfo()->getString("circle"), "1");
    EXPECT_EQ(show("Circle").toString(), "Yes");
    // What data gives under the edit role writes back the same state (the table's undo relies on it).
    QVariant const before = show("Notes", Qt::EditRole);
    notes->setData(*m_lazy, QStringLiteral("other"), Qt::EditRole);
    notes->setData(*m_lazy, before, Qt::EditRole);
    EXPECT_EQ(m_clip->getZarnInfo()->getString("notes"), "wide shot");
}

TEST_F(BinColumnKindsTest, FrameColumnsClampTheirWrites)
{
    long const first = m_clip->getFirstFrame();
    long const last = m_clip->getLastFrame();
    m_clip->setIn(5);
    m_clip->setOut(40);
    int bounds = 0;
    // Connected after the two setup calls, so their signals are not counted. The scoped connection
    // ends with the test, before the counter it refers to goes away.
    boost::signals2::scoped_connection counted = m_clip->boundsChanged.connect([&] { ++bounds; });
    struct Case
    {
        char const* title;
        qlonglong written;
        long expected;
    };
    // The order matters, since each write starts from the bounds the earlier ones left: out is 40
    // for the first row, and in is 7 when 3 is written to Clip Out, so 3 becomes 7.
    Case const cases[] = {
        {"Clip In", 50, 40},     // above out: out
        {"Clip In", -5, first},  // below the first frame
        {"Clip In", 7, 7},
        {"Clip Out", 3, 7},      // below in: in
        {"Clip Out", 1000, last},
        {"Poster Frame", -5, first},
        {"Poster Frame", 1000, last},
        {"Poster Frame", 12, 12},
    };
    for (Case const& c : cases) {
        EXPECT_TRUE(column(c.title)->setData(*m_lazy, c.written, Qt::EditRole)) << c.title;
        EXPECT_EQ(show(c.title).toLongLong(), c.expected) << c.title << " " << c.written;
    }
    // Three writes to in and two to out make 5; the three poster frame writes announce nothing.
    EXPECT_EQ(bounds, 5) << "in and out writes announce the new bounds";
}

TEST_F(BinColumnKindsTest, RatingLabelAndName)
{
    boost::shared_ptr<BrowserTableColumn> const rating = column("Rating");
    EXPECT_EQ(rating->entryType(), 5);
    EXPECT_FALSE(rating->setData(*m_lazy, 4, Qt::DisplayRole));
    EXPECT_TRUE(rating->setData(*m_lazy, 4, Qt::EditRole));
    EXPECT_EQ(m_clip->getRating(), 4);

    boost::shared_ptr<BrowserTableColumn> const label = column("Label");
    EXPECT_EQ(label->entryType(), 4);
    QStringList const names = label->enumNames();
    // Fatal, because first() and last() must not be called on an empty list.
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names.first(), "None");
    EXPECT_EQ(names.last(), "None");
    // The name None stands at both ends of the list, for 0 and for 6, so a label is told apart by
    // its value and not by its name.
    EXPECT_EQ(label->enumValues().first().toInt(), 0);
    EXPECT_EQ(label->enumValues().last().toInt(), 6);
    EXPECT_FALSE(label->setData(*m_lazy, 2, Qt::DisplayRole));
    EXPECT_TRUE(label->setData(*m_lazy, 2, Qt::EditRole));
    EXPECT_EQ(show("Label").toString(), "Red");
    EXPECT_EQ(show("Label", Qt::EditRole).toInt(), 2);

    // A clip that is not loaded is renamed in the lazy clip alone, and the write still succeeds.
    TOVA::LazyClip unloaded(QStringLiteral("/nowhere/A002_C001_0101AB.K7Q"), 2);
    EXPECT_TRUE(column("Name")->setData(unloaded, QStringLiteral("Renamed"), Qt::EditRole));
    // Shows that the rename did not load the clip as a side effect.
    EXPECT_FALSE(unloaded.isClipLoaded());
    EXPECT_EQ(unloaded.getName(), "Renamed");
    EXPECT_TRUE(column("Name")->setData(*m_lazy, QStringLiteral("Hero"), Qt::EditRole));
    EXPECT_EQ(m_clip->name(), "Hero");
}

TEST_F(BinColumnKindsTest, ExternalAudioWithAndWithoutAFile)
{
    // Without an audio file these columns give no value at all rather than an empty text, while
    // Video Slate does not depend on one.
    for (char const* title : {"Audio", "Audio Slate", "Audio Scene", "Audio Take", "Audio Tape", "Audio Note"})
        EXPECT_FALSE(show(title).isValid()) << title << " without a primary file";
    EXPECT_TRUE(show("Video Slate").isValid());

    // The four elements of this record are what the scene, take, tape and note columns must show
    // once the file is attached.
    QByteArray const ixml = "<?xml version=\"1.0\"?><BWFXML><SCENE>7B</SCENE><TAKE>2</TAKE><TAPE>T1</TAPE>"
                            "<NOTE>wind</NOTE></BWFXML>";
    std::string const wav = m_dir.path() + "/take2.wav";
    pellix::test::WavFileBuilder()
        .fmt(1, 2, 48000, 16)
        .chunk("iXML", ixml)
        .data(pellix::test::WavFileBuilder::samples(4800, 2, 2))
        .write(wav);
    boost::shared_ptr<ClipBaseAudio> const audio = m_clip->getBaseAudio();
    ASSERT_TRUE(audio);
    audio->setExternalAudioFile(QString::fromStdString(wav), QString(), 0, 0, 0);
    // Stops here if the file was not taken up, since each check below would then fail for that one
    // reason.
    ASSERT_TRUE(audio->audioDataExists());
    EXPECT_EQ(show("Audio").toString(), audio->getFileName());
    EXPECT_TRUE(show("Audio").toString().endsWith("take2.wav"));
    EXPECT_TRUE(show("Audio Slate").isValid());
    EXPECT_EQ(show("Audio Scene").toString(), "7B");
    EXPECT_EQ(show("Audio Take").toString(), "2");
    EXPECT_EQ(show("Audio Tape").toString(), "T1");
    EXPECT_EQ(show("Audio Note").toString(), "wind");
}

TEST_F(BinColumnKindsTest, StereoColumnsOnAPairAndOnAPlainClip)
{
    // A plain clip has no second eye: the XOR count is a valid 0, but the offset has no value and
    // cannot be written.
    EXPECT_EQ(show("3d XOR").toInt(), 0);
    EXPECT_TRUE(show("3d XOR").isValid());
    EXPECT_FALSE(show("3d Offset").isValid());
    EXPECT_FALSE(column("3d Offset")->setData(*m_lazy, 5, Qt::EditRole));

    boost::shared_ptr<TOVA::Clip> const pair = ClipFactory::clip3dWithoutVmk(rawClip(10), rawClip(8), 0, 0);
    ASSERT_TRUE(pair);
    TOVA::LazyClip lazyPair(pair, 2);
    int bounds = 0;
    int colour = 0;
    boost::signals2::scoped_connection a = pair->boundsChanged.connect([&] { ++bounds; });
    boost::signals2::scoped_connection b = pair->colorCorrectionChanged.connect([&] { ++colour; });
    // Counts the frames that just one eye has: at offset 0 all 8 right frames overlap the left's
    // 10, so 10 + 8 - 2 x 8 = 2.
    EXPECT_EQ(column("3d XOR")->data(lazyPair, Qt::DisplayRole).toInt(), 2);
    EXPECT_TRUE(column("3d Offset")->setData(lazyPair, 3, Qt::EditRole));
    EXPECT_EQ(boost::dynamic_pointer_cast<TOVA::Clip3d>(pair)->getOffsetBetweenEyes(), 3);
    EXPECT_EQ(column("3d Offset")->data(lazyPair, Qt::DisplayRole).toInt(), 3);
    // One offset write announces both new bounds and a new colour correction, each once.
    EXPECT_EQ(bounds, 1);
    EXPECT_EQ(colour, 1);
    // Only the right eye's 8 frames overlap the left's last 7: 10 + 8 - 2 x 7.
    EXPECT_EQ(column("3d XOR")->data(lazyPair, Qt::DisplayRole).toInt(), 4);
    EXPECT_EQ(int(column("3d XOR")->flags()), 39);
    // The count follows from the offset, so a write is turned down and the offset stays at 3, even
    // though the flags carry the editable bit.
    EXPECT_FALSE(column("3d XOR")->setData(lazyPair, 9, Qt::EditRole));
    EXPECT_EQ(boost::dynamic_pointer_cast<TOVA::Clip3d>(pair)->getOffsetBetweenEyes(), 3);
}

TEST_F(BinColumnKindsTest, LookColumnsReadTheCurrentLook)
{
    boost::shared_ptr<ClipLookSettings> const look = m_clip->getLookSettings();
    ASSERT_TRUE(look);
    look->Kelvin().setFromVariant(4300.0);
    // Compared with what the property holds after the write, not with 4300, so rounding inside the
    // property does not matter.
    EXPECT_FLOAT_EQ(show("Kelvin").toFloat(), look->Kelvin().getAsVariant().toFloat());
    look->OutputToneMap().setFromVariant(int(ClipLookTypes::ToneMapType(1)));
    EXPECT_EQ(show("Output Tone Map").toString(),
              ClipLookTypeConversions::getToneMapText(ClipLookTypes::ToneMapType(look->OutputToneMap().getAsVariant().toInt())));
    // A curve is a list of strings, shown in one cell joined by commas.
    QStringList const luma = look->LumaCurve().getAsString();
    EXPECT_EQ(show("Curve: Luma").toString(), luma.join(','));
    EXPECT_FALSE(column("Kelvin")->setData(*m_lazy, 5600.0, Qt::EditRole)) << "look columns are read-only";
    // A new look shows at the next read.
    boost::shared_ptr<ClipLookSettings> const other = look->copy();
    other->Name().setFromVariant(QStringLiteral("Night"));
    m_clip->setLookSettings(other);
    EXPECT_EQ(show("Look Name").toString(), "Night");
}
