/*
 * Drives the framing preset panel through its public calls and watches the signals it sends out. A
 * fake source supplies the current framing to be stored, and a recorder notes each request
 * together with the framing it carries. The tests cover the stored target choice, the naming and
 * loading of presets, a preset whose data file is gone, and the one-time conversion of an older
 * framing file. That file has to be written before a panel is made, as the conversion has happened
 * by the time makePanel() returns.
 */
#include "ui/tools/framing/ClipFramingPresetWidget.h"
#include "project/legacy/FramingXml.h"
#include "ui/presets/PresetTreeView.h"
#include "ui/tools/LookToolsTestSupport.h"
#include "ui/tools/framing/ClipFramingSource.h"

#include <QComboBox>

using namespace looktools;

namespace {

// The pointer is null until a test sets it, which stands for having no current framing. It can be
// swapped while a panel is open, since the panel keeps the address of this source.
class FakeFramingSource : public ClipFramingSource
{
public:
    ClipFramingSettingsPtr getFramingSettings() const override { return framing; }
    ClipFramingSettingsPtr framing;
};

class FramingRecorder
{
public:
    // The connected lambdas hold this object's address, so a recorder must not be copied or moved
    // in place of the one that was connected. It hears only signals sent after its construction.
    explicit FramingRecorder(ClipFramingPresetWidget& panel)
    {
        auto record = [this](char const* name) {
            return [this, name](ClipFramingSettingsPtr const& framing) {
                events << QString::fromLatin1(name);
                framings << framing;
            };
        };
        QObject::connect(&panel, &ClipFramingPresetWidget::applyToViewerRequested, record("viewer"));
        QObject::connect(&panel, &ClipFramingPresetWidget::applyToBinClicked, record("bin"));
        QObject::connect(&panel, &ClipFramingPresetWidget::applyToBinSelectedClicked, record("bin selected"));
        QObject::connect(&panel, &ClipFramingPresetWidget::applyToTimelineClicked, record("timeline"));
        QObject::connect(&panel, &ClipFramingPresetWidget::applyToTimelineSelectedClicked,
                         record("timeline selected"));
        QObject::connect(&panel, &ClipFramingPresetWidget::previewFramingInViewer, record("preview"));
        // Push and pop carry no framing and add to events alone, so the two lists do not share
        // indexes: after push, preview, pop the preview's framing is framings[0].
        QObject::connect(&panel, &ClipFramingPresetWidget::requestPushFraming,
                         [this] { events << QStringLiteral("push"); });
        QObject::connect(&panel, &ClipFramingPresetWidget::requestPopFraming,
                         [this] { events << QStringLiteral("pop"); });
    }
    QStringList events;
    QList<ClipFramingSettingsPtr> framings;
};

class ClipFramingPresetWidgetTest : public LookToolsTest
{
protected:
    std::unique_ptr<ClipFramingPresetWidget> makePanel()
    {
        auto panel = std::make_unique<ClipFramingPresetWidget>(&m_source);
        panel->show();
        // The rows arrive after the panel is shown, so this waits for the Meta row before handing
        // the panel out; without it a test could look up rows in an empty model.
        EXPECT_TRUE(waitFor([&] { return rowNamed(panel->model(), QStringLiteral("Meta")).isValid(); }));
        return panel;
    }
    static void choose(ClipFramingPresetWidget& panel, QString const& entry)
    {
        auto* const combo = panel.findChild<QComboBox*>();
        combo->setCurrentIndex(combo->findText(entry));
        // Qt sends activated() only when a user picks an entry, not for setCurrentIndex(), so the
        // signal is raised by hand.
        emit combo->activated(combo->currentIndex());
    }
    // The map is keyed by pointer and so ordered by address. The order of the framings in the file
    // can change between runs, and the tests look them up by name.
    static void writeLegacyFramings(QString const& path,
                                    QMap<ClipFramingSettingsPtr, QString> const& framings)
    {
        QDomDocument document;
        document.appendChild(
            document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
        document.appendChild(document.createElement(QStringLiteral("PlxProject")));
        FramingXml::save(document, framings);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.toByteArray());
    }

    FakeFramingSource m_source;
};

} // namespace

TEST_F(ClipFramingPresetWidgetTest, TargetCodesAreTheFramingPanelsOwn)
{
    auto panel = makePanel();
    struct Case
    {
        char const* entry;
        int code;
    };
    // The codes do not follow alphabetical order: the viewer is 0 and the bin entries are 1 and 2.
    // They are stored values, so changing one would alter the meaning of settings already saved.
    Case const cases[] = {{"Bin (all clips)", 1},
                          {"Bin (selected clips)", 2},
                          {"Clip in Viewer", 0},
                          {"Timeline (all clips)", 3},
                          {"Timeline (selected clips)", 4}};
    for (Case const& c : cases) {
        choose(*panel, QString::fromLatin1(c.entry));
        EXPECT_EQ(storedTarget("framing_tool"), c.code) << c.entry;
    }
    // The choice is stored under the panel's own key; the look tool's target stays unset at -1.
    EXPECT_EQ(storedTarget("look_tool"), -1);
    // A second panel reads the stored code back and shows the last choice made in the loop, code
    // 4.
    auto again = makePanel();
    EXPECT_EQ(again->findChild<QComboBox*>()->currentText(), QStringLiteral("Timeline (selected clips)"));
}

TEST_F(ClipFramingPresetWidgetTest, MetaSendsADefaultFramingAndStoredPresetsTakeNumberedNames)
{
    auto panel = makePanel();
    FramingRecorder recorder(*panel);
    choose(*panel, QStringLiteral("Timeline (all clips)"));
    // The test has picked no row at this point, and the Meta preset is what gets sent.
    panel->applyPreset();
    ASSERT_EQ(recorder.events, QStringList{"timeline"});
    ASSERT_TRUE(recorder.framings.value(0));
    EXPECT_EQ(recorder.framings.value(0)->getName(), QStringLiteral("Meta"));
    EXPECT_EQ(logged(8, "Applying framing preset Meta to timeline."), 1);

    // Origin 10, 20 and crop size 300 by 200; the last check reads 300 and 20 back from the stored
    // preset.
    m_source.framing = framing(ClipFramingSettings::CustomCrop, 10, 20, 300, 200, 640, 480);
    panel->view()->setCurrentIndex(QModelIndex());
    panel->addPreset();
    panel->view()->setCurrentIndex(QModelIndex());
    panel->addPreset();
    // With no framing from the source, the third call adds nothing, so the list below ends at
    // Framing 02.
    m_source.framing.reset();
    panel->addPreset();
    EXPECT_EQ(rowNames(panel->model()), (QStringList{"Meta", "Framing 01", "Framing 02"}));

    QModelIndex const stored = rowNamed(panel->model(), QStringLiteral("Framing 02"));
    ClipFramingSettingsPtr const read = panel->loadPreset(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getName(), QStringLiteral("Framing 02"));
    EXPECT_EQ(read->getCropWidth(), 300);
    EXPECT_EQ(read->getCropOriginY(), 20);
}

TEST_F(ClipFramingPresetWidgetTest, DeletedDataFileAppliesNothingAndPreviewsNothing)
{
    auto panel = makePanel();
    m_source.framing = framing(ClipFramingSettings::CustomCrop, 0, 0, 32, 16, 64, 32);
    panel->addPreset();
    QModelIndex const stored = rowNamed(panel->model(), QStringLiteral("Framing 01"));
    ASSERT_TRUE(stored.isValid());
    // The file is removed directly on disk, not through the model, so the row is still there to be
    // selected.
    ASSERT_TRUE(QFile::remove(panel->model()->getDataFile(stored)));
    panel->view()->setCurrentIndex(stored);
    FramingRecorder recorder(*panel);
    // Cleared so that the counts below cover applyPreset() alone.
    clearLog();
    panel->applyPreset();
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_EQ(logged(1, "Error loading VMK file"), 1);
    EXPECT_EQ(logged(8, "Applying framing preset"), 0);

    panel->startPreview();
    panel->endPreview();
    // The preview still runs its full bracket of push and pop, so the viewer's state is restored,
    // but the framing between them is null.
    EXPECT_EQ(recorder.events, (QStringList{"push", "preview", "pop"}));
    EXPECT_FALSE(recorder.framings.value(0));
}

TEST_F(ClipFramingPresetWidgetTest, LegacyFramingsConvertOnceUnderTheirOwnNames)
{
    QString const legacy = ClipFramingPresetWidget::getLegacyFramingPath();
    writeLegacyFramings(legacy,
                        {{framing(ClipFramingSettings::CustomCrop, 1, 2, 30, 20, 64, 32, "Wide"), "w"},
                         {framing(ClipFramingSettings::NoCrop, 0, 0, 0, 0, 0, 0, "Full"), "f"}});
    {
        // The block ends the first panel before the file is rewritten, so the second one starts
        // afresh.
        auto panel = makePanel();
        QStringList const names = rowNames(panel->model());
        // Meta and the two converted framings; a framing without a crop is converted as well.
        EXPECT_EQ(names.size(), 3);
        EXPECT_TRUE(names.contains(QStringLiteral("Wide")) && names.contains(QStringLiteral("Full")))
            << names.join(QLatin1Char(',')).toStdString();
        ClipFramingSettingsPtr const wide =
            panel->loadPreset(rowNamed(panel->model(), QStringLiteral("Wide")));
        ASSERT_TRUE(wide);
        EXPECT_EQ(wide->getCropWidth(), 30);
    }
    // The file now holds a new framing, but the conversion is not repeated: Late stays out, while
    // Wide comes from the presets stored the first time.
    writeLegacyFramings(legacy, {{framing(ClipFramingSettings::NoCrop, 0, 0, 0, 0, 0, 0, "Late"), "l"}});
    auto panel = makePanel();
    EXPECT_FALSE(rowNamed(panel->model(), QStringLiteral("Late")).isValid());
    EXPECT_TRUE(rowNamed(panel->model(), QStringLiteral("Wide")).isValid());
}

TEST_F(ClipFramingPresetWidgetTest, UnreadableLegacyFileIsLoggedAndTheTreeStillOpens)
{
    QString const legacy = ClipFramingPresetWidget::getLegacyFramingPath();
    QDir().mkpath(QFileInfo(legacy).path());
    QFile file(legacy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Breaks off inside a tag, so it is not well-formed XML and cannot be parsed.
    file.write("<?xml version=\"1.0\"?><PlxProject><Framings");
    // Closing flushes the text to disk before the panel reads it.
    file.close();
    auto panel = makePanel();
    EXPECT_EQ(logged(1, "Unable to read the legacy framing file"), 1);
    EXPECT_EQ(rowNames(panel->model()), QStringList{"Meta"});
}
