// Whole looks through the controller: pasting presets, the look stack, colour versions, CDL values and the
// LUT preview.
#include "GradingTestSupport.h"

#include "core/QStringGlue.h"

#include "decode/sdk/Sdk.h"
#include "grading/GradingUndoCommands.h"
#include "grading/LutCreatorHooks.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Drives the ColorCorrection controller of the GradingTest fixture and reads the outcome from the
// clip's look, the undo stack, the clip's count of changes and the controller's signals. Most
// tests show a clip, act on the controller and then undo, so the values set beforehand are what
// the undo has to bring back. Pasted looks come from presetWithSaturation and are recognised by
// their saturation. The CDL and LUT export tests also register hooks in place of the dialog and
// the message box, and read back the files written to the fixture's folder.
class GradingLooksTest : public GradingTest
{
protected:
    // Wraps a fresh look of its own in a preset and sets just the saturation, so one number tells
    // whether the paste arrived. The tests count on 1.0 being the saturation of a look nobody has
    // touched.
    static ClipLookPresetPtr presetWithSaturation(float saturation, QString const& name)
    {
        auto const look = boost::make_shared<K7QClipLookSettings>(nullptr);
        look->Saturation().set(saturation);
        auto const preset = boost::make_shared<ClipLookPreset>(look);
        preset->setName(name);
        return preset;
    }
};

TEST_F(GradingLooksTest, LoadLookNamesItsStepAfterThePreset)
{
    // The text has three forms: a named preset is quoted, a null preset counts as the metadata
    // look and reads "Meta", and a preset with an empty name drops the quoted part altogether.
    struct Case
    {
        ClipLookPresetPtr preset;
        char const* text;
    };
    for (Case const& c :
         {Case{presetWithSaturation(1.5f, QStringLiteral("Teal")), "Paste Look \"Teal\" onto the Viewer"},
          Case{ClipLookPresetPtr(), "Paste Look \"Meta\" onto the Viewer"},
          Case{presetWithSaturation(1.5f, QString()), "Paste Look onto the Viewer"}}) {
        ColorCorrection& cc = controller(0);
        showClip(cc);
        // Cleared after the clip is shown, so that the single entry counted below can come from
        // nothing but the paste.
        stack().clear();
        cc.loadLook(c.preset);
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0), QString::fromLatin1(c.text));
    }
}

TEST_F(GradingLooksTest, PastedLookIsUndoneAndRenamesTheClip)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    clip->setLookPresetName(QStringLiteral("Before"));
    cc.loadLook(presetWithSaturation(1.5f, QStringLiteral("Teal")));
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.5f);
    EXPECT_EQ(clip->getLookPresetName(), QStringLiteral("Teal"));
    stack().undo();
    // One undo takes the saturation from 1.5 back to the 1.0 it had before the paste. The names
    // are followed through undo and redo in the next test.
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.0f);
}

TEST_F(GradingLooksTest, UndoingAPasteGivesTheClipItsPresetNameAndItsLooksNameAndIdBack)
{
    struct Case
    {
        bool shown;         // the paste goes to the clip the viewer shows, else straight to the clip
        char const* preset; // the clip's preset name before the paste
        char const* look;   // its look's name before the paste
        char const* id;     // its look's id before the paste
    };
    // Crosses the two routes of a paste with a clip that has names and one whose names are empty.
    // The empty ones matter because an undo that took an empty string for "nothing stored" would
    // leave "Teal" behind.
    for (Case const& c : {Case{true, "Before", "Grade 1", "look-1"}, Case{true, "", "", ""},
                          Case{false, "Before", "Grade 1", "look-1"}, Case{false, "", "", ""}}) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", preset \"" << c.preset << "\"");
        ColorCorrection& cc = controller(0);
        stack().clear();
        auto const shown = showClip(cc);
        // In the cases that are not shown the controller still holds the look of another clip, so
        // the command must work on the clip it was given and not on the controller's look.
        auto const clip = c.shown ? shown : boost::make_shared<GradingTestClip>();
        clip->setLookPresetName(QString::fromLatin1(c.preset));
        clip->look->Name().set(QString::fromLatin1(c.look));
        clip->look->Id().set(QString::fromLatin1(c.id));
        ClipLookPresetPtr const teal = presetWithSaturation(1.5f, QStringLiteral("Teal"));
        // loadLook takes no clip and works on what the controller holds, while
        // makeLookPresetCommand names its target. Both routes have to leave the same single entry
        // with the same undo.
        if (c.shown)
            cc.loadLook(teal);
        else
            gradingApplication()->executeCommand(
                UndoCommand::makeLookPresetCommand(QStringLiteral("Paste"), clip, &cc, teal));
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(clip->getLookPresetName(), QStringLiteral("Teal"));
        // The paste writes the preset's name in two places, on the clip and in the look itself, so
        // the undo has two names to put back.
        EXPECT_EQ(clip->look->Name().get(), QStringLiteral("Teal"));

        stack().undo();
        EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.0f);
        EXPECT_EQ(clip->getLookPresetName(), QString::fromLatin1(c.preset));
        EXPECT_EQ(clip->look->Name().get(), QString::fromLatin1(c.look));
        EXPECT_EQ(clip->look->Id().get(), QString::fromLatin1(c.id));

        stack().redo();
        EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.5f);
        EXPECT_EQ(clip->getLookPresetName(), QStringLiteral("Teal"));
        EXPECT_EQ(clip->look->Name().get(), QStringLiteral("Teal"));
        // The id is no part of what is pasted: in the first case it is "look-1" after the undo and
        // still "look-1" after the redo, while both names change to "Teal" again.
        EXPECT_EQ(clip->look->Id().get(), QString::fromLatin1(c.id));
    }
}

TEST_F(GradingLooksTest, WithoutAClipThePasteCapturesThePlaceholderLook)
{
    ColorCorrection& cc = controller(0);
    // No clip is shown here, yet the controller has a look to hand out. The pointer is kept so
    // that the checks read this same object after the paste and after the undo.
    ClipLookSettingsPtr const placeholder = cc.getLookSettings();
    // 0.8 differs from the 1.0 of an untouched look, so the undo is seen to restore the captured
    // value and not merely to reset it.
    placeholder->Saturation().set(0.8f);
    cc.loadLook(presetWithSaturation(1.5f, QStringLiteral("Teal")));
    EXPECT_FLOAT_EQ(placeholder->Saturation().get(), 1.5f);
    stack().undo();
    EXPECT_FLOAT_EQ(placeholder->Saturation().get(), 0.8f);
}

TEST_F(GradingLooksTest, APresetForAnotherClipGoesStraightToIt)
{
    ColorCorrection& cc = controller(0);
    auto const other = boost::make_shared<GradingTestClip>();
    showClip(cc);
    // The command gets the controller as well as the other clip. The controller's look must stay
    // at 1.0 while the other clip goes to 0.5 and hears of it once.
    gradingApplication()->executeCommand(UndoCommand::makeLookPresetCommand(
        QStringLiteral("Paste"), other, &cc, presetWithSaturation(0.5f, QStringLiteral("Dim"))));
    EXPECT_FLOAT_EQ(other->look->Saturation().get(), 0.5f);
    EXPECT_EQ(other->changes, 1);
    EXPECT_FLOAT_EQ(cc.getLookSettings()->Saturation().get(), 1.0f);
    stack().undo();
    EXPECT_FLOAT_EQ(other->look->Saturation().get(), 1.0f);
}

TEST_F(GradingLooksTest, PushPreviewsPopRestoresTheLookAndTellsTheClipOnce)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    clip->look->Saturation().set(1.2f);
    // pushLook and popLook are called by name through Qt's meta-object system. They have to stay
    // invokable under exactly these names, since a rename would still compile and fail only when
    // the test runs.
    QMetaObject::invokeMethod(&cc, "pushLook");
    // Each preview replaces the one before, so 2.0 is left at the end. Only one look was pushed,
    // and so a single pop goes straight back to 1.2 and not to the preview of 0.6.
    for (float s : {0.3f, 0.6f, 2.0f})
        cc.loadLookInternal(presetWithSaturation(s, QStringLiteral("Preview")));
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 2.0f);
    // Previews change the look without telling the clip. The one notice comes with the pop.
    EXPECT_EQ(clip->changes, 0);
    QMetaObject::invokeMethod(&cc, "popLook");
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.2f);
    EXPECT_EQ(clip->changes, 1);
    EXPECT_EQ(cc.lookStackSize(), 0);
    QMetaObject::invokeMethod(&cc, "popLook"); // empty: nothing
    // The count is still 1, so a pop from the empty stack sends no further notice.
    EXPECT_EQ(clip->changes, 1);
}

TEST_F(GradingLooksTest, ColourVersionModes)
{
    // The second argument is the mode the controller is to find in its settings, which the next
    // line reads back before any version has been set.
    ColorCorrection& cc = controller(0, 1);
    EXPECT_EQ(cc.standAloneColorVersionMode(), 1) << "read from the settings store";
    // Pairs of a version and the mode it leads to: 0 gives mode 0, 3 and 7 give mode 2, and 1, 2
    // and the negative -2 give mode 1. Going from 3 back to 1 shows that the mode can also fall.
    for (auto const& [version, mode] : {std::pair{3, 2}, std::pair{1, 1}, std::pair{2, 1}, std::pair{0, 0},
                                        std::pair{7, 2}, std::pair{-2, 1}}) {
        cc.setColorVersion(cc.getLookSettings(), version);
        EXPECT_EQ(cc.standAloneColorVersionMode(), mode) << version;
    }
}

TEST_F(GradingLooksTest, NoOverrideTakesTheClipsRecordedVersion)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    clip->raw().setColorVersion(3);
    cc.onStandAloneClipsColorVersionSettingChanged(OutputTransformSettings::NoColorVersionOverride);
    EXPECT_EQ(cc.standAloneColorVersionMode(), 0);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Color Version"));
    // Mode and version are different scales. The mode is 0 for "no override", but the look must
    // hold a real version, so it takes the one recorded with the clip.
    EXPECT_EQ(int(clip->look->ColorVersion().get()), clip->getOrigColorVersion()) << "never 0";
    cc.onStandAloneClipsColorVersionSettingChanged(OutputTransformSettings::Qlm2ColorVersionOverride);
    EXPECT_EQ(cc.standAloneColorVersionMode(), 2);
    // Mode 2 goes with version 3 in the look, the same pairing as in the test of the modes above.
    EXPECT_EQ(int(clip->look->ColorVersion().get()), 3);
}

TEST_F(GradingLooksTest, CdlFromAFileIsOneStepPowerFirst)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    // The three vectors have the same type, so a call with two of them swapped would still
    // compile. Nine different values make a swap show up: power[1] must arrive in green, offset[2]
    // in blue and slope[0] in red.
    QVector<float> power{1.1f, 1.2f, 1.3f}, offset{0.01f, 0.02f, 0.03f}, slope{0.9f, 0.8f, 0.7f};
    cc.onCdlChanged(power, offset, slope, 1.4f);
    ASSERT_EQ(stack().count(), 1);
    // The stack owns the batch, so this pointer is good only as long as the entry stays on the
    // stack.
    QUndoCommand const* const batch = stack().command(0);
    EXPECT_EQ(batch->text(), QStringLiteral("CDL Changed"));
    // One child for each of the three vectors and one for the saturation, with power first and
    // saturation last.
    ASSERT_EQ(batch->childCount(), 4);
    EXPECT_EQ(batch->child(0)->text(), QStringLiteral("Power Global"));
    EXPECT_EQ(batch->child(3)->text(), QStringLiteral("CDL Saturation"));
    EXPECT_FLOAT_EQ(clip->look->PowerGreen().get(), 1.2f);
    EXPECT_FLOAT_EQ(clip->look->OffsetBlue().get(), 0.03f);
    EXPECT_FLOAT_EQ(clip->look->SlopeRed().get(), 0.9f);
    EXPECT_FLOAT_EQ(clip->look->SaturationCDL().get(), 1.4f);
    stack().undo();
    EXPECT_FLOAT_EQ(clip->look->PowerGreen().get(), 1.0f);
}

TEST_F(GradingLooksTest, ExportedCdlCarriesTheLooksValues)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    // 1.25 and 0.75 have exact binary forms, so the five decimals expected in the file involve no
    // rounding.
    clip->look->SlopeRed().set(1.25f);
    clip->look->SaturationCDL().set(0.75f);
    QString const path = QString::fromStdString(m_folder.file("grade.cdl"));
    cc.exportCdl(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString const text = QString::fromUtf8(file.readAll());
    // indexOf gives -1 for a missing tag, which would pass as "comes first". The check for the
    // whole Slope element rules that out, and a missing Offset or Power fails because -1 is not
    // greater than an earlier position.
    int const slope = text.indexOf(QLatin1String("<Slope>"));
    EXPECT_TRUE(text.contains(QLatin1String("<Slope>1.25000 1.00000 1.00000</Slope>"))) << text.toStdString();
    EXPECT_LT(slope, text.indexOf(QLatin1String("<Offset>")));
    EXPECT_LT(text.indexOf(QLatin1String("<Offset>")), text.indexOf(QLatin1String("<Power>")));
    EXPECT_TRUE(text.contains(QLatin1String("<Saturation>0.75000</Saturation>")));
}

TEST_F(GradingLooksTest, LutPreviewSwitchesTheLutOnAndBackOff)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    // Starts switched off, so that both the switching on by the preview and the return at its end
    // can be seen.
    clip->look->EnableCreativeLUT().set(false);
    QSignalSpy changed(&cc, SIGNAL(colorCorrectionChanged()));
    cc.startPreviewLut(QStringLiteral("/luts/a.cube"));
    EXPECT_TRUE(clip->look->EnableCreativeLUT().get());
    cc.changePreviewLut(QStringLiteral("/luts/b.cube"));
    cc.endPreviewLut();
    EXPECT_FALSE(clip->look->EnableCreativeLUT().get());
    // One signal each for the start, the change and the end of the preview. None of them leaves an
    // undo step.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(stack().count(), 0);
}

// Registers the dialog and message hooks for one test and takes them away again.
class LutCreatorHooksFixture
{
public:
    LutCreatorHooksFixture()
    {
        // Both lambdas hold this object's address and write to its members, so they may not stay
        // registered longer than the object lives.
        LutCreatorHooks::setHooks(
            [this](ClipLookTypes::ColorSpaceType space, ClipLookTypes::GammaCurveType gamma,
                   LutCreatorChoice& choice) {
                // Stored before the answer is looked at, so a cancelled dialog also records what
                // it was opened with.
                preselected = {int(space), int(gamma)};
                // Returning false stands for a cancelled dialog, and the caller's choice is left
                // as it was.
                if (!accept)
                    return false;
                choice = answer;
                return true;
            },
            [this](QString const& text, QString const& title) {
                messages << QStringList{text, title};
            });
    }
    // Puts empty hooks in place, so no later call reaches a lambda whose object is gone. Hooks
    // that were registered earlier are not brought back.
    ~LutCreatorHooksFixture() { LutCreatorHooks::setHooks({}, {}); }

    bool accept = true;
    LutCreatorChoice answer;
    // -1 for both means that the dialog has not been asked yet.
    std::pair<int, int> preselected{-1, -1};
    QList<QStringList> messages;
};

// A CDL that could not be written (a value that is not finite, a folder that is not there) is reported to
// the user, and a file already at the path stays.
TEST_F(GradingLooksTest, AFailedCdlExportIsReported)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    LutCreatorHooksFixture hooks;
    QString const path = QString::fromStdString(m_folder.file("grade.cdl"));
    // A good export comes first. It shows that success brings no message, and it leaves a file
    // whose bytes the failing export must not touch.
    ASSERT_TRUE(cc.exportCdl(path));
    EXPECT_TRUE(hooks.messages.isEmpty());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QByteArray const old = written.readAll();
    written.close();

    clip->look->PowerGreen().set(std::numeric_limits<float>::quiet_NaN());
    // Makes sure that the property really took the NaN. If it clamped or refused it, the export
    // below would have a finite value to write and the test would prove nothing.
    ASSERT_TRUE(std::isnan(clip->look->PowerGreen().get()));
    EXPECT_FALSE(cc.exportCdl(path));
    ASSERT_EQ(hooks.messages.size(), 1);
    EXPECT_EQ(hooks.messages.first(),
              (QStringList{QStringLiteral("The CDL could not be saved to %1.").arg(path), "Export CDL"}));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), old);
    written.close();
    hooks.messages.clear();
    // With a finite value again, the folder that does not exist is the one reason left for the
    // next failure.
    clip->look->PowerGreen().set(1.0f);
    QString const nowhere = QString::fromStdString(m_folder.file("missing/grade.cdl"));
    EXPECT_FALSE(cc.exportCdl(nowhere));
    ASSERT_EQ(hooks.messages.size(), 1);
    EXPECT_EQ(hooks.messages.first().first(),
              QStringLiteral("The CDL could not be saved to %1.").arg(nowhere));
}

TEST_F(GradingLooksTest, CreatedLutIsWrittenByTheLibraryAndOnlySuccessIsReportedAsSuch)
{
    // getenv gives null when the variable is not set, so the empty string is passed instead.
    char const* folder = std::getenv("K7QSDKPATH");
    // The library writes the LUT file, so it is initialised before the controller is asked to
    // create one, and a failure here ends the test.
    ASSERT_EQ(K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions), 0);
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    clip->look->ColorSpace().set(ClipLookTypes::ColorSpaceRec2020);
    clip->look->GammaCurve().set(ClipLookTypes::GammaSRGB);
    clip->look->EnableCreativeLUT().set(false);

    // Without a registered dialog nothing is written.
    cc.createCreativeLut();

    // The dialog's location is a folder; the file is named from the transform and the cube size.
    LutCreatorHooksFixture hooks;
    QString const lutFolder = QString::fromStdString(m_folder.path());
    hooks.answer.location = lutFolder;
    // 17 is checked in two places: at the end of the file's name and as LUT_3D_SIZE inside the
    // file.
    hooks.answer.cubeSize = 17;
    hooks.answer.title = QStringLiteral("Create 3D LUT");
    cc.createCreativeLut();
    EXPECT_EQ(hooks.preselected,
              std::make_pair(int(ClipLookTypes::ColorSpaceRec2020), int(ClipLookTypes::GammaSRGB)));
    // Hidden files are listed too, so a leftover whose name starts with a dot would also break the
    // count of one. The entries are bare names, which is why the folder is joined to them again
    // below.
    QStringList const cubes =
        QDir(lutFolder).entryList({QStringLiteral("*.cube")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(cubes.size(), 1);
    EXPECT_TRUE(cubes.first().endsWith(QLatin1String(" 17.cube"))) << cubes.first().toStdString();
    QString const path = QDir(lutFolder).filePath(cubes.first());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the library wrote the file";
    EXPECT_TRUE(written.readAll().contains("LUT_3D_SIZE 17"));
    ASSERT_EQ(hooks.messages.size(), 1);
    EXPECT_EQ(hooks.messages.at(0),
              (QStringList{QStringLiteral("3D LUT saved successfully.\n") + path, hooks.answer.title}));
    EXPECT_EQ(clip->look->CreativeLUT().get(), nullptr) << "the new file is not loaded into the look";
    EXPECT_FALSE(clip->look->EnableCreativeLUT().get());
    EXPECT_EQ(stack().count(), 0);

    // A folder that is not there is reported as a failure.
    hooks.answer.location = QString::fromStdString(m_folder.file("missing/folder"));
    cc.createCreativeLut();
    // The messages are not cleared in between, so the failure is the second one, at index 1.
    ASSERT_EQ(hooks.messages.size(), 2);
    EXPECT_FALSE(hooks.messages.at(1).at(0).startsWith(QStringLiteral("3D LUT saved successfully.")));
    EXPECT_TRUE(hooks.messages.at(1).at(0).contains(QLatin1String("could not be saved")));
    EXPECT_FALSE(QFile::exists(hooks.answer.location));

    // A cancelled dialog writes and reports nothing.
    hooks.accept = false;
    hooks.answer.location = QString::fromStdString(m_folder.file("cancelled.cube"));
    cc.createCreativeLut();
    EXPECT_EQ(hooks.messages.size(), 2);
    // This location lies directly in the existing test folder, so a missing folder cannot be the
    // reason why no file appears.
    EXPECT_FALSE(QFile::exists(hooks.answer.location));
}

} // namespace
