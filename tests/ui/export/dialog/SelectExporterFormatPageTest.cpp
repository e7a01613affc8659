/*
 * Checks how the export dialog's format page reacts to the chosen format: which formats it lists,
 * which tabs and controls it enables, which gamma, location and pipeline it offers, and what it
 * writes back. Most tests choose a format by its text, change controls or run the format's setup
 * dialog, then read the result through getPreset or getFormat. Modal dialogs and message boxes are
 * answered by a ModalScript that is created before the call that opens them. checkValid is the
 * page's last word on whether an export may go ahead, and several tests compare both its result
 * and the boxes it raised.
 */
#include "ui/export/ExportUiTestSupport.h"

#include "export/formats/ExportPreset.h"
#include "prefs/PluginManager.h"
#include "support/ModalScript.h"
#include "ui/export/dialog/DialogTestSupport.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/dialog/SelectExporterOptionsPage.h"
#include "ui/export/settings/FormatSettingsDialog.h"
#include "ui/export/settings/OpenEXRExportSettingsDialog.h"
#include "ui/export/settings/OutputTransformComboBox.h"
#include "ui/export/settings/PluginSettingsDialog.h"
#include "ui/export/settings/ProResExportSettingsDialog.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <boost/make_shared.hpp>

#include <filesystem>

using exportuitest::ExportUiTest;
using pellix::test::ModalScript;

namespace {

// findText matches the whole text, so "QuickTime" does not pick "QuickTime Wrapper". The assertion
// leaves only this helper: after a missing name the calling test runs on with the format it had.
void choose(SelectExporterFormatPage& page, QString const& text)
{
    int const index = page.formatBox()->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    page.formatBox()->setCurrentIndex(index);
}

// Takes the raw number so that a test can load a format as a preset stores it, for example 200 for
// BWF or 0 for DPX.
ExportPresetPtr presetWith(int type)
{
    auto preset = boost::make_shared<ExportPreset>();
    auto format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::FormatType(type);
    preset->formats.append(format);
    return preset;
}

// A plug-in library the build made, installed in a folder shaped as plug-ins are.
boost::shared_ptr<PluginManager> managerWith(std::string const& library)
{
    // The manager is given the folder, not the library. For "withProperties" the result is
    // withProperties.zarnplugin/MacOS/withProperties, with the .so ending dropped.
    std::string const folder = exportuitest::home().file(library + ".zarnplugin");
    std::filesystem::create_directories(folder + "/MacOS");
    // More than one test installs the same library; without overwrite_existing the copy would
    // throw if an earlier one had left the file there.
    std::filesystem::copy_file(std::string(SETTINGS_PLUGIN_LIBRARIES) + "/" + library + ".so",
                               folder + "/MacOS/" + library, std::filesystem::copy_options::overwrite_existing);
    auto manager = boost::make_shared<PluginManager>();
    std::string error;
    bool newer = false;
    bool update = false;
    EXPECT_TRUE(manager->loadPlugin(folder, error, newer, update)) << error;
    return manager;
}

} // namespace

class SelectExporterFormatPageTest : public ExportUiTest
{
protected:
    // Stays null: a page built with it lists the built-in formats and no plug-ins.
    boost::shared_ptr<PluginManager> none;
};

TEST_F(SelectExporterFormatPageTest, TheListFollowsTheBuildSwitchesSortedWithoutCase)
{
    {
        SelectExporterFormatPage page(none);
        EXPECT_EQ(dialogtest::comboTexts(page.formatBox()),
                  (QStringList{"Apple ProRes", "Avid DNX", "BWF", "DPX", "JPEG", "K7Q Trim", "OpenEXR", "PSD",
                               "QuickTime", "QuickTime Wrapper", "SGI", "TIFF"}));
        EXPECT_EQ(page.formatBox()->currentText(), QStringLiteral("Apple ProRes"));
        EXPECT_EQ(page.resolutionBox()->currentText(), QStringLiteral("Clip"));
        EXPECT_EQ(page.locationBox()->currentText(), QStringLiteral("Ask for Output Filename"));
    }
    // The temporary QSettings is destroyed at the end of the statement, which writes the value
    // out, so the page built next can read it. The page above was built before the switch and
    // lacks the entry.
    QSettings(TovaSettings::App_Preferences_Path, QSettings::IniFormat)
        .setValue(QStringLiteral("developer/enableDecodeSpeedTest"), true);
    auto plugins = managerWith("withProperties");
    SelectExporterFormatPage page(plugins);
    QStringList const list = dialogtest::comboTexts(page.formatBox());
    // Shows that case is ignored: by character code "DPX" would come before "Decode Speed Test",
    // since 'P' sorts before 'e'.
    EXPECT_EQ(list.mid(2, 3), (QStringList{"BWF", "Decode Speed Test", "DPX"}));
    // The plug-in's name sorts among the formats.
    EXPECT_EQ(list.mid(10, 3), (QStringList{"QuickTime Wrapper", "Settings View", "SGI"}));
    // Index 11 is "Settings View", the entry after "QuickTime Wrapper" at 10. Its data is the
    // plug-in's type, while index 9, "QuickTime", carries the built-in type 11.
    EXPECT_EQ(page.formatBox()->itemData(11).toInt(), 101);
    EXPECT_EQ(page.formatBox()->itemData(9).toInt(), 11) << list.at(9).toStdString();
}

TEST_F(SelectExporterFormatPageTest, EachFormatEnablesTheTabsAndControlsItUses)
{
    // The whole dialog is needed here, because choosing a format on its format page also switches
    // the tabs and the controls of the options page.
    SelectExporterDialog dialog(none, nullptr);
    SelectExporterFormatPage& page = *dialog.formatPage();
    SelectExporterOptionsPage& options = *dialog.optionsPage();
    // Burn In, Audio, Options, Frames, SMPTE, Scaling and 3D, Render tool, Setup, Resolution, Debayer, Script.
    struct Row
    {
        char const* format;
        std::array<bool, 11> on;
    };
    Row const rows[] = {
        {"DPX", {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},       {"TIFF", {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"OpenEXR", {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},   {"QuickTime Wrapper", {0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1}},
        {"Apple ProRes", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, {"K7Q Trim", {0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0}},
        {"BWF", {0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0}},       {"Avid DNX", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"QuickTime", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    // The rows share one dialog, so each also checks that the format before it left nothing
    // disabled: "Apple ProRes" expects everything on straight after "QuickTime Wrapper", which
    // turns off frames, SMPTE, resolution and debayer.
    for (Row const& row : rows) {
        choose(page, QString::fromLatin1(row.format));
        // The order must match Row::on, as the arrays are compared by position.
        // isEnabledTo(&options) leaves out the state of the options page itself, which QTabWidget
        // disables along with its tab: BWF expects the Options tab off and SMPTE still on.
        std::array<bool, 11> const seen{
            dialog.tabs()->isTabEnabled(1),      dialog.tabs()->isTabEnabled(2),
            dialog.tabs()->isTabEnabled(3),      dialog.tabs()->isTabEnabled(4),
            options.smpteBox()->isEnabledTo(&options),
            options.scalingBox()->isEnabledTo(&options) && options.mode3dBox()->isEnabledTo(&options),
            options.voltrunBox()->isEnabledTo(&options),   page.setupButton()->isEnabled(),
            page.resolutionBox()->isEnabled(),   page.debayerButton()->isEnabled(),
            page.scriptBox()->isEnabled() && page.vmkButton()->isEnabled() && page.vmkEdit()->isEnabled()};
        EXPECT_EQ(seen, row.on) << row.format;
        EXPECT_TRUE(options.timecodeBox()->isEnabledTo(&options)) << row.format;
        EXPECT_FALSE(page.aboutButton()->isEnabled()) << row.format;
    }

    // The restricted range is the user's: Avid DNX leaves it clear and open to a tick, which its preset keeps;
    // a change of format clears it.
    choose(page, QStringLiteral("Avid DNX"));
    EXPECT_FALSE(options.smpteBox()->isChecked());
    ExportPreset untouched;
    options.getPreset(untouched);
    EXPECT_EQ(untouched.restrictColorRange, 0);
    // click() does nothing on a disabled box, so the stored 1 below also proves that the box was
    // open to the user; setChecked would not.
    options.smpteBox()->click();
    ExportPreset ticked;
    options.getPreset(ticked);
    EXPECT_EQ(ticked.restrictColorRange, 1);
    choose(page, QStringLiteral("DPX"));
    EXPECT_FALSE(options.smpteBox()->isChecked());
    EXPECT_TRUE(options.smpteBox()->isEnabledTo(&options));
}

TEST_F(SelectExporterFormatPageTest, BwfAndTrimOverrideLocationFolderAndPipeline)
{
    SelectExporterFormatPage page(none);
    ExportPresetPtr stored = presetWith(200);
    stored->dynamicOutputFolder = QStringLiteral("|Reel|/day");
    // A value other than the 1 expected after getPreset, so the test can tell the override for BWF
    // from a stored mode that was merely passed through.
    stored->outputFolderSelMode = 0;
    stored->formats.first()->exporterData = QStringLiteral("<kept/>");
    page.setPreset(*stored);
    EXPECT_EQ(page.formatBox()->currentText(), QStringLiteral("BWF"));
    EXPECT_EQ(page.locationBox()->currentText(), QStringLiteral("Custom Output"));
    EXPECT_FALSE(page.locationBox()->isEnabled());
    ExportPreset filled(*stored);
    page.getPreset(filled);
    EXPECT_TRUE(filled.dynamicOutputFolder.isEmpty());
    // BWF drops the dynamic folder but must leave exporter data it did not make as it was loaded.
    EXPECT_EQ(filled.formats.first()->exporterData, QStringLiteral("<kept/>"));
    EXPECT_EQ(filled.outputFolderSelMode, 1);
    EXPECT_EQ(filled.debayerSettings, (std::array<int, 4>{1, 1, 1, 1}));

    choose(page, QStringLiteral("K7Q Trim"));
    EXPECT_EQ(page.pipelineBox()->count(), 0);
    EXPECT_FALSE(page.pipelineBox()->isEnabled());
    page.getPreset(filled);
    // Both the preset and its format hold a pipeline name, so both have to come back empty.
    EXPECT_TRUE(filled.imagePipeline.isEmpty());
    EXPECT_TRUE(filled.formats.first()->imagePipeline.isEmpty());

    // Another format brings the pipeline back.
    choose(page, QStringLiteral("DPX"));
    // Trim emptied the list, so the two entries must be filled in again and not just enabled.
    EXPECT_EQ(page.pipelineBox()->count(), 2);
    EXPECT_TRUE(page.pipelineBox()->isEnabled());
    EXPECT_TRUE(page.locationBox()->isEnabled());
}

TEST_F(SelectExporterFormatPageTest, OutputTransformMenusFollowTheFormat)
{
    SelectExporterFormatPage page(none);
    // The menu lists its entries in its own order; what counts is which it offers.
    auto gammas = [&page] {
        QStringList offered = dialogtest::comboTexts(page.transformBox()->getGammaCurveWidget());
        offered.sort();
        return offered;
    };
    choose(page, QStringLiteral("JPEG"));
    EXPECT_EQ(gammas(), (QStringList{"BT1886", "Gamma 2.2", "Gamma 2.6", "Hybrid Log-Gamma"}));
    choose(page, QStringLiteral("OpenEXR"));
    EXPECT_EQ(gammas(), (QStringList{"Linear"}));
    choose(page, QStringLiteral("BWF"));
    EXPECT_TRUE(gammas().isEmpty());
    // The wrapper applies no transform of its own: its format stores none, not linear.
    choose(page, QStringLiteral("QuickTime Wrapper"));
    EXPECT_TRUE(gammas().isEmpty());
    EXPECT_EQ(page.transformBox()->GetSettings()->getColorSpace(), -1);
    EXPECT_EQ(page.transformBox()->GetSettings()->getGamma(), -1);

    // ProRes 4444 XQ takes its own default gamma.
    page.proResDialog()->setProResCodecType(0x61703478u);
    // The codec is set before the format is chosen, because the default gamma is taken at the
    // moment of choosing.
    choose(page, QStringLiteral("Apple ProRes"));
    EXPECT_EQ(page.transformBox()->GetSettings()->getGamma(), 1007);
    page.proResDialog()->setProResCodecType(0x61706368u);
    // The detour through DPX is needed: setting a combo box to the index it already has emits no
    // change, so ProRes would not take its default again and 1007 would stay.
    choose(page, QStringLiteral("DPX"));
    choose(page, QStringLiteral("Apple ProRes"));
    EXPECT_EQ(page.transformBox()->GetSettings()->getGamma(), 1005);

    // A settings dialog run and cancelled leaves the colour the box showed before.
    OutputTransformSettings chosen = *page.transformBox()->GetSettings();
    // Values that differ from the default 1005 just taken, so a cancelled dialog that put the
    // default back would be noticed.
    chosen.setColorSpace(106);
    chosen.setGamma(1004);
    ASSERT_TRUE(page.transformBox()->SetSettings(&chosen));
    {
        ModalScript script;
        script.then([](QWidget* dialog) {
            // Returning false tells the script that this widget is not the dialog the step is
            // meant for.
            if (!qobject_cast<ProResExportSettingsDialog*>(dialog))
                return false;
            qobject_cast<QDialog*>(dialog)->reject();
            return true;
        });
        page.setupButton()->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(page.transformBox()->GetSettings()->getColorSpace(), 106);
    EXPECT_EQ(page.transformBox()->GetSettings()->getGamma(), 1004);
}

TEST_F(SelectExporterFormatPageTest, OpenExrOffersAcesWhichTurnsTheTransformOff)
{
    SelectExporterFormatPage page(none);
    page.show();
    choose(page, QStringLiteral("OpenEXR"));
    OutputTransformComboBox* pipeline = page.pipelineBox();
    ASSERT_EQ(pipeline->count(), 3);
    // The entry is asked for by number from the box itself, as only OpenEXR has it: three entries
    // here, two once DPX is chosen.
    pipeline->setItem(pipeline->getAcesItemNumber());
    // Called by hand after setItem so that the dialog's ACES flag and the transform box have
    // followed the entry before they are read.
    page.updateWidgets();
    EXPECT_TRUE(page.openExrDialog()->getAces());
    EXPECT_FALSE(page.transformBox()->isEnabled());
    pipeline->setItem(int(OutputTransformComboBox::FullItem));
    page.updateWidgets();
    EXPECT_FALSE(page.openExrDialog()->getAces());
    EXPECT_TRUE(page.transformBox()->isEnabled());

    choose(page, QStringLiteral("DPX"));
    EXPECT_EQ(pipeline->count(), 2);
}

TEST_F(SelectExporterFormatPageTest, StoredResolutionsPickTheirEntry)
{
    SelectExporterFormatPage page(none);
    ExportFormat format;
    format.formatType = ExportFormat::DPX;
    // Both flags are set on purpose: the half size must win over the crop.
    format.useHalfClipResolution = true;
    format.useCropResolution = true;
    page.setFormat(format);
    EXPECT_EQ(page.resolutionBox()->currentText(), QStringLiteral("1/2 Clip"));

    // The flags have to go first, since a set flag picks the entry; only without them do width and
    // height decide.
    format.useHalfClipResolution = format.useCropResolution = false;
    format.width = 2048;
    format.height = 1080;
    page.setFormat(format);
    EXPECT_EQ(page.resolutionBox()->currentText(), QStringLiteral("2048 x 1080 - 2K"));
    EXPECT_FALSE(page.widthBox()->isEnabled());

    // 2000 x 1000 matches no listed size, so "Custom" is shown and the fields open, whereas 2048 x
    // 1080 found its entry and kept the width locked.
    format.width = 2000;
    format.height = 1000;
    page.setFormat(format);
    EXPECT_EQ(page.resolutionBox()->currentText(), QStringLiteral("Custom"));
    EXPECT_TRUE(page.widthBox()->isEnabled());
    EXPECT_TRUE(page.heightBox()->isEnabled());

    // "Clip" keeps the format's own size.
    page.resolutionBox()->setCurrentIndex(page.resolutionBox()->findText(QStringLiteral("Clip")));
    ExportFormat filled;
    // Differs from the 2000 x 1000 the page last loaded, so the expectations show that getFormat
    // leaves the size alone under "Clip" instead of writing its own fields.
    filled.width = 640;
    filled.height = 360;
    page.getFormat(filled);
    EXPECT_TRUE(filled.useClipResolution);
    EXPECT_EQ(filled.width, 640);
    EXPECT_EQ(filled.height, 360);
    EXPECT_EQ(filled.formatType, ExportFormat::DPX);
    EXPECT_EQ(filled.pixelType, 0u);
    EXPECT_EQ(filled.label, QStringLiteral("DPX"));

    ExportPresetPtr stored = presetWith(0);
    // Mode 5 ends on the same entry that a new page starts with.
    stored->outputFolderSelMode = 5;
    page.setPreset(*stored);
    EXPECT_EQ(page.locationBox()->currentText(), QStringLiteral("Ask for Output Filename"));
}

TEST_F(SelectExporterFormatPageTest, AFormatNeverSetUpCarriesTheSettingsItsSetupOpensWith)
{
    // Without this switch "Decode Speed Test" is not in the list, and the last case below could
    // not be chosen.
    QSettings(TovaSettings::App_Preferences_Path, QSettings::IniFormat)
        .setValue(QStringLiteral("developer/enableDecodeSpeedTest"), true);
    struct Case
    {
        char const* format;
        // The key under which dialogFor finds the format's settings dialog; "Decode Speed Test"
        // uses -1.
        int type;
        char const* settingsTitle;
    };
    for (Case const& c : {Case{"DPX", 0, "DPX Settings"}, Case{"QuickTime Wrapper", 10, nullptr},
                          Case{"Avid DNX", 204, nullptr}, Case{"Apple ProRes", 201, nullptr},
                          Case{"Decode Speed Test", -1, nullptr}}) {
        SCOPED_TRACE(c.format);
        // What Setup... and OK store on a page of its own.
        SelectExporterFormatPage setUp(none);
        choose(setUp, QString::fromLatin1(c.format));
        {
            ModalScript script;
            script.then([](QWidget* dialog) {
                if (qobject_cast<FormatSettingsDialog*>(dialog) == nullptr)
                    return false;
                // Accepting is queued, so it runs once this step has returned and events are
                // processed again. The dialog is also the timer's context: if it is destroyed
                // first, the call is dropped.
                QTimer::singleShot(0, dialog,
                                   [dialog] { static_cast<FormatSettingsDialog*>(dialog)->accept(); });
                return true;
            });
            setUp.setupButton()->click();
        }
        QString const stored = setUp.dialogFor(c.type)->getExporterData();
        // Stops here on empty data, as the comparison at the end of the loop would otherwise pass
        // on two empty strings.
        ASSERT_FALSE(stored.isEmpty());

        // A page where the format was only chosen: accepted at once, with no box, carrying the same settings.
        SelectExporterFormatPage page(none);
        choose(page, QString::fromLatin1(c.format));
        // Hides the fixture's null manager of the same name for the rest of the loop body, which
        // is why the page is built before it. With no answers prepared, it serves to record any
        // box that checkValid opens.
        ModalScript none;
        EXPECT_TRUE(page.checkValid());
        EXPECT_TRUE(none.seen().empty());
        ExportFormat format;
        page.getFormat(format);
        EXPECT_EQ(format.exporterData, stored);
    }
    SelectExporterFormatPage page(none);
    // BWF has no setup to run, its button being disabled, so it must be valid with nothing stored.
    choose(page, QStringLiteral("BWF"));
    EXPECT_TRUE(page.checkValid());
}

TEST_F(SelectExporterFormatPageTest, AnAleOnlyAvidDnxExportIsRefusedWithAWord)
{
    SelectExporterFormatPage page(none);
    choose(page, QStringLiteral("Avid DNX"));
    // Ticks "ALE Only" in the format's own settings dialog and accepts it.
    auto setAleOnly = [&page](bool on) {
        ModalScript script;
        script.then([on](QWidget* dialog) {
            auto* settings = qobject_cast<FormatSettingsDialog*>(dialog);
            if (!settings)
                return false;
            // The box is found by its label. If the label changes, nothing is ticked and the
            // refusal expected below does not come.
            for (QCheckBox* box : settings->findChildren<QCheckBox*>())
                if (box->text() == QStringLiteral("ALE Only"))
                    box->setChecked(on);
            QTimer::singleShot(0, settings, [settings] { settings->accept(); });
            return true;
        });
        // The dialog is modal, so click() returns only after the script has closed it; the script
        // therefore has to exist first.
        page.setupButton()->click();
        EXPECT_TRUE(script.done());
    };
    setAleOnly(true);
    {
        ModalScript script;
        script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
        EXPECT_FALSE(page.checkValid());
        // An assertion, because the next line reads element 0. It also fixes that the refusal is
        // told once.
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("ALE Generation Only Available for AVID exports"));
    }
    // Clearing the tick must lift the refusal, so checkValid has to look at the current settings
    // and not remember its last answer.
    setAleOnly(false);
    ModalScript quiet;
    EXPECT_TRUE(page.checkValid());
    EXPECT_TRUE(quiet.seen().empty());
}

TEST_F(SelectExporterFormatPageTest, TheAvidOnlyChoicesDoNotFollowTheFormatToAnother)
{
    SelectExporterFormatPage page(none);
    choose(page, QStringLiteral("Avid DNX"));
    {
        ModalScript script;
        script.then([](QWidget* dialog) {
            auto* settings = qobject_cast<FormatSettingsDialog*>(dialog);
            if (!settings)
                return false;
            // Ticks every box in the dialog, which sets both the ALE choice and the audio-only
            // choice in one go.
            for (QCheckBox* box : settings->findChildren<QCheckBox*>())
                box->setChecked(true);
            QTimer::singleShot(0, settings, [settings] { settings->accept(); });
            return true;
        });
        page.setupButton()->click();
        EXPECT_TRUE(script.done());
    }
    // The preset's format is written back into on every change of page, as the dialog does.
    ExportFormat format;
    // This one object is reused for the whole loop. Its flags are true when OpenEXR is chosen, so
    // getFormat must write false into them; setting them only for Avid DNX would leave them
    // standing.
    page.getFormat(format);
    EXPECT_TRUE(format.avidAleOnly);
    EXPECT_TRUE(format.audioOnly);
    for (char const* other : {"OpenEXR", "TIFF", "DPX", "Apple ProRes"}) {
        SCOPED_TRACE(other);
        choose(page, QString::fromLatin1(other));
        page.getFormat(format);
        EXPECT_FALSE(format.avidAleOnly);
        EXPECT_FALSE(format.audioOnly);
        ModalScript quiet;
        // An ALE choice still in force would be refused with a message box, as in the test before.
        EXPECT_TRUE(page.checkValid());
        EXPECT_TRUE(quiet.seen().empty());
    }
    // Back on the Avid format, its own dialog still holds the user's choice.
    choose(page, QStringLiteral("Avid DNX"));
    // The object's flags were cleared by the other formats, so the true read here can only come
    // from the page.
    page.getFormat(format);
    EXPECT_TRUE(format.avidAleOnly);
}

TEST_F(SelectExporterFormatPageTest, PluginFormatsMakeTheirDialogAndReportAMissingPlugin)
{
    auto plugins = managerWith("withProperties");
    SelectExporterFormatPage page(plugins);
    choose(page, QStringLiteral("Settings View"));
    EXPECT_TRUE(page.setupButton()->isEnabled());
    EXPECT_TRUE(page.aboutButton()->isEnabled());
    // Choosing the plug-in moves the location, as a new page starts on "Ask for Output Filename".
    EXPECT_EQ(page.locationBox()->currentText(), QStringLiteral("Custom Output"));
    ASSERT_NE(page.pluginDialog(), nullptr);
    EXPECT_EQ(page.pluginDialog()->pluginId(), QStringLiteral("com.test.view"));
    {
        ModalScript script;
        script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
        // Choosing the plug-in already made its dialog, but until that dialog has been accepted
        // once the page refuses the format.
        EXPECT_FALSE(page.checkValid());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral("A plugin has been selected as the export format but has not been setup.\r\n"
                                 "Please click the Setup button and choose your exporter options.\r\nOR \r\n"
                                 "Choose another export format"));
    }
    {
        ModalScript script;
        script.then([](QWidget* dialog) {
            auto* settings = qobject_cast<PluginSettingsDialog*>(dialog);
            if (!settings)
                return false;
            settings->accept();
            return true;
        });
        page.setupButton()->click();
        EXPECT_TRUE(script.done());
    }
    // Its settings survive other changes on the page.
    page.resolutionBox()->setCurrentIndex(0);
    page.scriptBox()->setChecked(true);
    // The same call that was refused above now passes, after the accepted setup and two unrelated
    // changes.
    EXPECT_TRUE(page.checkValid());
    ExportFormat filled;
    page.getFormat(filled);
    EXPECT_EQ(filled.formatType, ExportFormat::ExternalPlugin);
    // The format stores the plug-in's id here, not a path; the missing plug-in below is looked up
    // by the same field.
    EXPECT_EQ(filled.pluginFilename, QStringLiteral("com.test.view"));
    EXPECT_FALSE(filled.exporterData.isEmpty());
    EXPECT_EQ(filled.pixelType, 0u);

    // A stored plug-in format whose plug-in is not loaded keeps the chooser where it was.
    choose(page, QStringLiteral("TIFF"));
    ExportFormat missing;
    missing.formatType = ExportFormat::ExternalPlugin;
    missing.pluginFilename = QStringLiteral("com.test.gone");
    // Prepared before setFormat, because the error box opens inside that call.
    ModalScript script;
    script.answer(QStringLiteral("Error"), QStringLiteral("OK"));
    page.setFormat(missing);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(script.seen()[0].text.contains(QStringLiteral("not currently available")));
    EXPECT_EQ(page.formatBox()->currentText(), QStringLiteral("TIFF"));
}

TEST_F(SelectExporterFormatPageTest, TheVmkFolderStartsAtHomeAndACancelKeepsTheField)
{
    SelectExporterFormatPage page(none);
    QString start;
    {
        ModalScript script;
        // The empty name stands for a cancel, and start receives the folder in which the chooser
        // opened.
        script.chooseFile(QString(), nullptr, &start);
        page.vmkButton()->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(start, QDir::homePath());
    EXPECT_TRUE(page.vmkEdit()->text().isEmpty());
    QString const chosen = QString::fromStdString(exportuitest::home().path());
    {
        ModalScript script;
        script.chooseFile(chosen);
        page.vmkButton()->click();
    }
    // Canonical paths are compared because the chooser may spell the folder differently, for
    // example through a symbolic link or with a trailing slash.
    EXPECT_EQ(QDir(page.vmkEdit()->text()).canonicalPath(), QDir(chosen).canonicalPath());
}
