/*
 * Drives the look preset panel through its buttons, actions and methods and checks the tree rows,
 * the emitted signals, the log, the stored target and the preset files. A test sets the look that
 * the fake source hands out, opens a panel with makePanel and picks a row before it applies, edits
 * or exports. Dialogs that open on the way are answered by a script set up before the call that
 * opens them. Some tests open a second panel to see what outlives the first, so the order of
 * writing files or settings and opening panels matters.
 */
#include "ui/tools/look/LookPresetWidget.h"
#include "grading/LookSettingsSource.h"
#include "look/DummyClipLookSettings.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "support/ModalScript.h"
#include "ui/presets/PresetTreeView.h"
#include "ui/tools/LookToolsTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <tinyxml2.h>

using namespace looktools;

namespace {

// Stands in for the grading controller. Tests swap the look between calls on the panel, and a null
// look means there is nothing to store.
class FakeLookSource : public LookSettingsSource
{
public:
    ClipLookSettingsPtr getLookSettings() const override { return look; }
    ClipLookSettingsPtr look;
};

// Every signal of the panel in the order it came, with whether its look was empty.
class PanelRecorder
{
public:
    // The connections name no receiver object, so they last as long as the panel does. The
    // recorder therefore has to be alive whenever the panel emits.
    explicit PanelRecorder(LookPresetWidget& panel)
    {
        // Builds one slot per signal, with the signal's label captured by value, so that the six
        // signals that carry a look share the same code.
        auto record = [this](char const* name) {
            return [this, name](ClipLookPresetPtr const& look) {
                events << QString::fromLatin1(name);
                looks << look;
            };
        };
        QObject::connect(&panel, &LookPresetWidget::applyLookToViewer, record("viewer"));
        QObject::connect(&panel, &LookPresetWidget::applyLookToBin, record("bin"));
        QObject::connect(&panel, &LookPresetWidget::applyLookToBinSelectedOnly, record("bin selected"));
        QObject::connect(&panel, &LookPresetWidget::applyLookToTimeline, record("timeline"));
        QObject::connect(&panel, &LookPresetWidget::applyLookToTimelineSelectedOnly,
                         record("timeline selected"));
        QObject::connect(&panel, &LookPresetWidget::previewLookInViewer, record("preview"));
        // Push and pop are noted without a look. An index into events therefore matches the same
        // index into looks just as long as neither of them has been recorded.
        QObject::connect(&panel, &LookPresetWidget::requestPushLook,
                         [this] { events << QStringLiteral("push"); });
        QObject::connect(&panel, &LookPresetWidget::requestPopLook,
                         [this] { events << QStringLiteral("pop"); });
    }
    QStringList events;
    QList<ClipLookPresetPtr> looks;
};

class LookPresetWidgetTest : public LookToolsTest
{
protected:
    void SetUp() override
    {
        LookToolsTest::SetUp();
        VmkLookPresetSidecar::install();
    }

    // Gives a shown panel whose tree is filled. The rows arrive after show(), and "Meta" stands
    // last in a freshly opened tree, so waiting for it means the rows before it are there too. The
    // wait is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    std::unique_ptr<LookPresetWidget> makePanel()
    {
        auto panel = std::make_unique<LookPresetWidget>();
        panel->setSource(&m_source);
        panel->resize(400, 500);
        panel->show();
        EXPECT_TRUE(waitFor([&] { return rowNamed(panel->model(), QStringLiteral("Meta")).isValid(); }));
        return panel;
    }

    // Icon buttons are found by their tooltip and others by their text; the first match wins, and
    // null means there is none.
    static QPushButton* button(QWidget& panel, QString const& tooltipOrText)
    {
        for (QPushButton* b : panel.findChildren<QPushButton*>())
            if (b->toolTip() == tooltipOrText || b->text() == tooltipOrText)
                return b;
        return nullptr;
    }
    // findChildren searches the whole subtree, so actions owned by a menu of the panel are found
    // as well.
    static QAction* action(QWidget& panel, QString const& text)
    {
        for (QAction* a : panel.findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    static QComboBox* targets(QWidget& panel) { return panel.findChild<QComboBox*>(); }

    // Enabled states of Apply, Preview, replace, "-", "Look Setup..." and "Export Selected...".
    static QString states(LookPresetWidget& panel)
    {
        QString s;
        // The four buttons fill the first four digits and the two actions the last two. "000100",
        // for example, means that Remove is enabled and the other five are not.
        for (QPushButton* b : {button(panel, QStringLiteral("Apply a preset")),
                               button(panel, QStringLiteral("Preview a preset in the viewer")),
                               button(panel, QStringLiteral("Replace a preset")),
                               button(panel, QStringLiteral("Remove a preset"))})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        for (QAction* a : {action(panel, QStringLiteral("Look Setup...")),
                           action(panel, QStringLiteral("Export Selected..."))})
            s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    // Acts like a user's choice. Qt emits activated() for user interaction but not for
    // setCurrentIndex(), so it is emitted by hand. An entry that does not exist gives index -1,
    // which clears the selection.
    static void choose(QComboBox* combo, QString const& entry)
    {
        combo->setCurrentIndex(combo->findText(entry));
        emit combo->activated(combo->currentIndex());
    }

    // A look of the given colour version as the grading controller would give it.
    ClipLookSettingsPtr look(int colorVersion, QString const& name = QString())
    {
        auto l = boost::make_shared<DummyClipLookSettings>();
        l->ColorVersion().set(ClipLookTypes::ColorVersionType(colorVersion));
        l->Name().set(name);
        l->Saturation().set(1.3f);
        return l;
    }

    // Panels get the address of this member. They are locals of the test bodies, so they are
    // destroyed before it.
    FakeLookSource m_source;
};

} // namespace

TEST_F(LookPresetWidgetTest, LegacyLooksConvertOnceBesideTheFactoryFolder)
{
    QString const legacyPath = LookPresetWidget::getLegacyLookPath();
    // The legacy file has to be in place before the first panel opens, since opening is what
    // converts it.
    writeLegacyLooks(legacyPath, {{QStringLiteral("B"), legacyLook(QStringLiteral("Night"), 0.8f)},
                                  {QStringLiteral("A"), legacyLook(QStringLiteral("Day"), 1.2f)}});
    {
        // The inner scope destroys the first panel before the legacy file is rewritten and the
        // second one opens.
        auto panel = makePanel();
        PresetTreeModel* const model = panel->model();
        EXPECT_EQ(rowNames(model), (QStringList{"Defaults", "Legacy: Day", "Legacy: Night", "Meta"}));
        QModelIndex const day = rowNamed(model, QStringLiteral("Legacy: Day"));
        // An outside XML reader has to accept the converted file, not just the program's own
        // loader.
        EXPECT_TRUE(xmllintReads(model->getDataFile(day)));
        ClipLookPresetPtr const preset = panel->loadLook(day);
        ASSERT_TRUE(preset);
        EXPECT_EQ(preset->getName(), QStringLiteral("Legacy: Day"));
        // In this converting start the factory presets have no version prefix.
        // LookSetupWritesTheFileOnlyWhenAccepted, which writes no legacy file, finds one of them
        // as "QLM2: 3D LUT Disable".
        EXPECT_EQ(rowNames(model, rowNamed(model, QStringLiteral("Defaults"))),
                  (QStringList{"Film10", "3D LUT Disable", "3D LUT Enable", "Cdl Disable", "Cdl Enable"}));
    }
    // A look added to the legacy file later is not converted: the tree now lives in its own folder. The
    // converted files carry the placeholder look's QLM2 version, which names them from now on.
    writeLegacyLooks(legacyPath, {{QStringLiteral("C"), legacyLook(QStringLiteral("Dusk"), 1.f)}});
    auto panel = makePanel();
    // The rewritten legacy file holds Dusk alone. Day and Night can thus come from nowhere but the
    // converted files, and a missing Dusk shows that no second conversion ran.
    EXPECT_EQ(rowNames(panel->model()), (QStringList{"Defaults", "QLM2: Day", "QLM2: Night", "Meta"}));
}

TEST_F(LookPresetWidgetTest, UnreadableLegacyFileIsLoggedAndTheTreeStillOpens)
{
    QString const legacyPath = LookPresetWidget::getLegacyLookPath();
    // QFile does not create missing folders, so without this the open below could fail.
    QDir().mkpath(QFileInfo(legacyPath).path());
    QFile file(legacyPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The XML breaks off inside a tag, so the parser has to give up on the whole file.
    file.write("<?xml version=\"1.0\"?><PlxProject><Looks><Look name=");
    file.close();
    auto panel = makePanel();
    // One log line is wanted, not one per attempt or per look, and the tree opens as if there were
    // no legacy file.
    EXPECT_EQ(logged(1, "Unable to read the legacy look file"), 1);
    EXPECT_EQ(rowNames(panel->model()), (QStringList{"Defaults", "Meta"}));
}

TEST_F(LookPresetWidgetTest, ButtonsAndMenuFollowTheCurrentRow)
{
    auto panel = makePanel();
    PresetTreeModel* const model = panel->model();
    m_source.look = look(3);
    // addLook takes its look from the source, so the source must be filled first.
    panel->addLook();
    QModelIndex const preset = rowNamed(model, QStringLiteral("QLM2: Look 01"));
    ASSERT_TRUE(preset.isValid()) << rowNames(model).join(QLatin1Char(',')).toStdString();
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    QModelIndex const defaults = rowNamed(model, QStringLiteral("Defaults"));
    struct Case
    {
        char const* what;
        QModelIndex row;
        char const* states;
    };
    // Digits are in the order of states(). Meta and a factory preset can be applied and previewed
    // but not changed, set up or exported; a folder of the user's can just be removed; the factory
    // folder allows nothing.
    Case const cases[] = {
        {"Meta", rowNamed(model, QStringLiteral("Meta")), "110000"},
        {"preset", preset, "111111"},
        {"folder", folder, "000100"},
        {"read-only folder", defaults, "000000"},
        {"factory preset", model->index(0, 0, defaults), "110000"},
    };
    for (Case const& c : cases) {
        // Changing the current row has to be enough to update the controls; no click is involved.
        panel->view()->setCurrentIndex(c.row);
        EXPECT_EQ(states(*panel), QString::fromLatin1(c.states)) << c.what;
    }
}

TEST_F(LookPresetWidgetTest, StoringTheLookNamesItByItsColourVersion)
{
    auto panel = makePanel();
    m_source.look = look(3);
    // With no current row the look is stored at the top level, where the row check below expects
    // it.
    panel->view()->setCurrentIndex(QModelIndex());
    panel->addLook();
    // Version 3 above gives the "QLM2:" prefix, version 2 gives none. The number runs on across
    // both, so the second look becomes "Look 02" and not another "Look 01".
    m_source.look = look(2);
    panel->view()->setCurrentIndex(QModelIndex());
    panel->addLook();
    // With no look to store, addLook adds no row: the list below ends with the two looks stored
    // before.
    m_source.look.reset();
    panel->addLook();
    EXPECT_EQ(rowNames(panel->model()), (QStringList{"Defaults", "Meta", "QLM2: Look 01", "Look 02"}));
}

TEST_F(LookPresetWidgetTest, ApplySendsThePresetToTheChosenTargetAndOnlyMetaSendsNoLook)
{
    auto panel = makePanel();
    PanelRecorder recorder(*panel);
    PresetTreeModel* const model = panel->model();
    QModelIndex const meta = rowNamed(model, QStringLiteral("Meta"));

    choose(targets(*panel), QStringLiteral("Bin (all clips)"));
    panel->view()->setCurrentIndex(meta);
    // A real click, so that the wiring from button to applyLook() is covered as well.
    button(*panel, QStringLiteral("Apply a preset"))->click();
    EXPECT_EQ(recorder.events, QStringList{"bin"});
    // Meta is sent as a null look. QList::value() also gives null for an index out of range, but
    // the event check above has shown that one entry came.
    EXPECT_FALSE(recorder.looks.value(0));
    EXPECT_EQ(logged(8, "Applying look preset Meta to bin."), 1);

    m_source.look = look(3, QStringLiteral("Day"));
    panel->view()->setCurrentIndex(QModelIndex());
    panel->addLook();
    QModelIndex const stored = rowNamed(model, QStringLiteral("QLM2: Look 01"));
    panel->view()->setCurrentIndex(stored);
    choose(targets(*panel), QStringLiteral("Timeline (selected clips)"));
    // This is the second event with a look, so index 1 in both lists belongs to it.
    panel->applyLook();
    ASSERT_EQ(recorder.events, (QStringList{"bin", "timeline selected"}));
    ASSERT_TRUE(recorder.looks.value(1));
    EXPECT_EQ(recorder.looks.value(1)->getName(), QStringLiteral("QLM2: Look 01"));
    // Comparing the whole XML shows that the preset read back from its file has lost nothing of
    // the source's look.
    EXPECT_EQ(recorder.looks.value(1)->getXml(), ClipLookPreset(m_source.look).getXml());

    // A preset whose file went away applies nothing: an empty look would reset every clip to its metadata.
    ASSERT_TRUE(QFile::remove(model->getDataFile(stored)));
    // Both applies above have logged "Applying look preset", so the log is emptied to let the zero
    // at the end of the test speak for the failing one alone.
    clearLog();
    {
        // The script is ready before applyLook() because the message box it opens has to be
        // answered while that call is still running.
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Look Preset"), QStringLiteral("OK"));
        panel->applyLook();
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        // The message names the file in the platform's own path form, so the expected path is
        // converted before the comparison.
        EXPECT_TRUE(script.seen()[0].text.contains(QDir::toNativeSeparators(model->getDataFile(stored))));
    }
    // Still the two events from before: the failed load sent nothing, not even a null look.
    EXPECT_EQ(recorder.events.size(), 2);
    EXPECT_EQ(logged(1, "Unable to load look preset QLM2: Look 01."), 1);
    EXPECT_EQ(logged(8, "Applying look preset"), 0);
}

TEST_F(LookPresetWidgetTest, PreviewPushesShowsAndPopsWhateverTheTarget)
{
    auto panel = makePanel();
    PanelRecorder recorder(*panel);
    // A bin target is chosen on purpose: the preview must go to the viewer all the same, and no
    // bin event may be recorded.
    choose(targets(*panel), QStringLiteral("Bin (selected clips)"));
    QPushButton* const preview = button(*panel, QStringLiteral("Preview a preset in the viewer"));
    // No row has been picked by the test; a freshly opened panel already has one that can be
    // previewed.
    ASSERT_TRUE(preview->isEnabled());
    QTest::mousePress(preview, Qt::LeftButton);
    QTest::mouseRelease(preview, Qt::LeftButton);
    // The order is the point: the push has to come before the preview changes what the viewer
    // shows, and the pop has to come last to bring the earlier look back.
    EXPECT_EQ(recorder.events, (QStringList{"push", "preview", "pop"}));
}

TEST_F(LookPresetWidgetTest, TargetCodesAreTheLookPanelsOwn)
{
    {
        auto panel = makePanel();
        choose(targets(*panel), QStringLiteral("Bin (selected clips)"));
        // The code is read from the settings right after the choice, so the panel saves it at once
        // and not when it closes.
        EXPECT_EQ(storedTarget("look_tool"), 1);
        choose(targets(*panel), QStringLiteral("Timeline (selected clips)"));
        EXPECT_EQ(storedTarget("look_tool"), 2);
    }
    // A stored stills target has no entry: nothing is selected and Apply goes to the viewer.
    storeTarget("look_tool", 5);
    // The panel takes up the stored target when it is made, so the code has to be stored before
    // and a new panel is needed to see it.
    auto panel = makePanel();
    EXPECT_EQ(targets(*panel)->currentIndex(), -1);
    PanelRecorder recorder(*panel);
    // With index -1 in the combo box there is no target to read; the apply still has to end up
    // somewhere, and that is the viewer.
    panel->applyLook();
    EXPECT_EQ(recorder.events, QStringList{"viewer"});
}

TEST_F(LookPresetWidgetTest, TranscodeModeHidesTheEditingControlsAndKeepsTheSavedTarget)
{
    auto panel = makePanel();
    choose(targets(*panel), QStringLiteral("Timeline (selected clips)"));
    QList<QWidget*> const six{panel->findChild<QLabel*>(),
                              targets(*panel),
                              button(*panel, QStringLiteral("Create a folder")),
                              button(*panel, QStringLiteral("Create a preset")),
                              button(*panel, QStringLiteral("Remove a preset")),
                              button(*panel, QStringLiteral("Replace a preset"))};
    // They have to be visible first, or the hidden state checked later would prove nothing.
    for (QWidget* control : six)
        ASSERT_TRUE(control && control->isVisible());

    // The mode is set twice on purpose. The second call finds "Bin (all clips)" already showing
    // and must not remember that as the user's target, or the way back to ModeMotion would restore
    // the wrong entry.
    panel->setModeSetting(ModeTranscode);
    panel->setModeSetting(ModeTranscode);
    EXPECT_EQ(targets(*panel)->currentText(), QStringLiteral("Bin (all clips)"));
    for (QWidget* control : six)
        EXPECT_FALSE(control->isVisible());
    EXPECT_TRUE(button(*panel, QStringLiteral("Apply a preset"))->isVisible());
    // Code 2 is "Timeline (selected clips)": the forced bin target is shown but does not reach the
    // settings.
    EXPECT_EQ(storedTarget("look_tool"), 2);

    panel->setModeSetting(ModeMotion);
    EXPECT_EQ(targets(*panel)->currentText(), QStringLiteral("Timeline (selected clips)"));
    for (QWidget* control : six)
        EXPECT_TRUE(control->isVisible());
    // Going back restores the entry without changing the stored code either.
    EXPECT_EQ(storedTarget("look_tool"), 2);
}

TEST_F(LookPresetWidgetTest, ImportsPresetFilesLegacyFilesAndBundles)
{
    QString const outside = QString::fromStdString(m_dir.path()) + QStringLiteral("/outside");
    QDir().mkpath(outside);
    auto panel = makePanel();
    m_source.look = look(3);
    panel->addLook();
    QModelIndex const stored = rowNamed(panel->model(), QStringLiteral("QLM2: Look 01"));
    ASSERT_TRUE(QFile::copy(panel->model()->getDataFile(stored), outside + QStringLiteral("/Show.VMK")));
    // The two names differ in the case of the suffix alone, to show that both are taken as preset
    // files. QFile::copy does not overwrite, so this needs a file system that tells case apart.
    ASSERT_TRUE(QFile::copy(panel->model()->getDataFile(stored), outside + QStringLiteral("/Show.vmk")));
    writeLegacyLooks(outside + QStringLiteral("/Show.xml"),
                     {{QStringLiteral("A"), legacyLook(QStringLiteral("Day"), 1.f)}});

    // The whole tree as a bundle, listed by an outside reader.
    {
        pellix::test::ModalScript script;
        // Answers the file dialog that the export opens.
        script.chooseFile(outside + QStringLiteral("/Looks.zip"));
        panel->contextExportAll();
        EXPECT_TRUE(script.done());
    }
    QByteArray listing;
    // zipinfo -1 prints bare file names, one to a line. The tool has to be installed on the
    // machine that runs the test.
    ASSERT_TRUE(run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), outside + QStringLiteral("/Looks.zip")},
                    &listing));
    EXPECT_TRUE(listing.contains("index.ini"));
    EXPECT_TRUE(listing.contains(QFileInfo(panel->model()->getDataFile(stored)).fileName().toUtf8()));

    // The original goes once it is in the bundle, so a "QLM2: Look 01" found later inside "Looks"
    // was unpacked from there.
    panel->model()->removeData(rowNamed(panel->model(), QStringLiteral("QLM2: Look 01")));
    // The bundle comes last because its import reloads the tree; the single files are in place by
    // then and get their names from the same reload.
    for (QString const& name : {QStringLiteral("Show.VMK"), QStringLiteral("Show.vmk"),
                                QStringLiteral("Show.xml"), QStringLiteral("Looks.zip")}) {
        pellix::test::ModalScript script;
        script.chooseFile(outside + QLatin1Char('/') + name);
        panel->contextImport();
        EXPECT_TRUE(script.done()) << name.toStdString();
    }
    // The bundle's rows come with the reload that follows it.
    ASSERT_TRUE(waitFor([&] {
        // The rows come back in steps, so the folder alone is not enough: it must have children,
        // and Meta must be back at the top level.
        QModelIndex const bundle = rowNamed(panel->model(), QStringLiteral("Looks"));
        return bundle.isValid() && panel->model()->rowCount(bundle) > 0 &&
               rowNamed(panel->model(), QStringLiteral("Meta")).isValid();
    }));
    // Rows are looked up afresh from here on, as a QModelIndex must not be kept across a reload.
    PresetTreeModel* const model = panel->model();
    // The reload names every row by its colour version, as the panel did before: the two copies of the
    // QLM2 look, the legacy folder's converted look and the bundle's look alike.
    QStringList names = rowNames(model);
    // The two are Show.VMK and Show.vmk. The plain "Show" counted next is the folder made for
    // Show.xml.
    EXPECT_EQ(names.count(QStringLiteral("QLM2: Show")), 2) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(names.count(QStringLiteral("Show")), 1) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Looks")));
    QModelIndex const legacyFolder = rowNamed(model, QStringLiteral("Show"));
    // A preset could bear the same name, so the row also has to be one that can hold children.
    ASSERT_TRUE(legacyFolder.isValid() && model->canHaveChildren(legacyFolder));
    EXPECT_EQ(rowNames(model, legacyFolder), QStringList{"QLM2: Day"});
    QModelIndex const bundle = rowNamed(model, QStringLiteral("Looks"));
    // The whole tree went into the bundle, its factory folder too.
    EXPECT_EQ(rowNames(model, bundle), (QStringList{"Defaults", "QLM2: Look 01"}));

    // The panel of the next start shows the same names.
    auto const next = makePanel();
    PresetTreeModel* const reopened = next->model();
    // Compares order as well as names. The first panel is still open, so the second one has to get
    // its rows from what is on disk.
    EXPECT_EQ(rowNames(reopened), names);
    EXPECT_EQ(rowNames(reopened, rowNamed(reopened, QStringLiteral("Show"))), QStringList{"QLM2: Day"});
    EXPECT_EQ(rowNames(reopened, rowNamed(reopened, QStringLiteral("Looks"))),
              (QStringList{"Defaults", "QLM2: Look 01"}));
}

TEST_F(LookPresetWidgetTest, LookDroppedFromElsewhereBecomesAPresetOfItsFolder)
{
    auto panel = makePanel();
    PresetTreeModel* const model = panel->model();
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    auto const day = boost::make_shared<ClipLookPreset>(look(3, QStringLiteral("Day")));
    LookMimeData mime;
    mime.setLook(day);
    // Row -1 with a valid parent is Qt's way of saying that the drop landed on the item itself and
    // not between two of its children.
    EXPECT_TRUE(model->dropMimeData(&mime, Qt::CopyAction, -1, 0, folder));
    // A dropped look keeps its own name behind the prefix, without the space that stored looks
    // such as "QLM2: Look 01" have.
    EXPECT_EQ(rowNames(model, folder), QStringList{"QLM2:Day"});

    // The right kind of mime data without a look is refused, and so is plain text below; the
    // folder keeps its single row.
    LookMimeData empty;
    EXPECT_FALSE(model->dropMimeData(&empty, Qt::CopyAction, -1, 0, folder));
    QMimeData text;
    text.setText(QStringLiteral("Day"));
    EXPECT_FALSE(model->dropMimeData(&text, Qt::CopyAction, -1, 0, folder));
    EXPECT_EQ(rowNames(model, folder), QStringList{"QLM2:Day"});

    // Dragged out again, it carries its look.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0, 0, folder)}));
    // The cast gives null for any other kind of mime data, so the check covers the type of the
    // payload and its look.
    auto* const payload = qobject_cast<LookMimeData*>(dragged.get());
    ASSERT_TRUE(payload && payload->getLook());
    EXPECT_EQ(payload->getLook()->getXml(), day->getXml());
    EXPECT_EQ(model->mimeTypes(), QStringList{"application/tova/look"});
}

TEST_F(LookPresetWidgetTest, LookSetupWritesTheFileOnlyWhenAccepted)
{
    auto panel = makePanel();
    m_source.look = look(3);
    panel->addLook();
    QModelIndex const stored = rowNamed(panel->model(), QStringLiteral("QLM2: Look 01"));
    panel->view()->setCurrentIndex(stored);
    QString const file = panel->model()->getDataFile(stored);
    // Reads the file anew on each call, so the comparisons see what is on disk at that moment.
    auto bytes = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    // Without the attributes, as an older preset file has them.
    {
        QString stripped = QString::fromUtf8(bytes());
        // The pattern takes the leading space along with the attribute, so the tags stay well
        // formed.
        stripped.replace(QRegularExpression(QStringLiteral(" enabled=\"[a-z]*\"")), QString());
        // The file object closes at the end of this scope, which flushes the text before bytes()
        // reads it back.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(stripped.toUtf8());
    }
    QByteArray const before = bytes();
    ASSERT_FALSE(before.contains(" enabled="));
    {
        pellix::test::ModalScript script;
        // Answers false for a window with another title and true once the dialog has been handled.
        script.then([](QWidget* dialog) {
            if (dialog->windowTitle() != QStringLiteral("Select Look Parameters to Apply"))
                return false;
            // The call is queued, so the dialog is rejected from its own event loop and not from
            // inside this callback.
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return true;
        });
        panel->editLook();
        EXPECT_TRUE(script.done());
    }
    // Showing the dialog already marks missing attributes in the parsed document. Cancel must not
    // let those marks reach the file, so it has to match byte for byte.
    EXPECT_EQ(bytes(), before);
    {
        pellix::test::ModalScript script;
        // OK is pressed without touching a box. A parameter without the attribute counts as
        // switched on, so "true" gets written and "false" nowhere.
        script.answer(QStringLiteral("Select Look Parameters to Apply"), QStringLiteral("OK"));
        panel->editLook();
        EXPECT_TRUE(script.done());
    }
    QByteArray const after = bytes();
    EXPECT_TRUE(after.contains(" enabled=\"true\""));
    EXPECT_FALSE(after.contains(" enabled=\"false\""));
    EXPECT_TRUE(xmllintReads(file));

    // A factory file of a QLM2 look alone has no legacy look: nothing opens, the lookup is logged.
    clearLog();
    QModelIndex const factory = rowNamed(panel->model(), QStringLiteral("QLM2: 3D LUT Disable"),
                                         rowNamed(panel->model(), QStringLiteral("Defaults")));
    ASSERT_TRUE(factory.isValid());
    panel->view()->setCurrentIndex(factory);
    // No script is waiting here, since the call is expected to return without opening a dialog.
    panel->editLook();
    EXPECT_EQ(logged(1, "Unable to parse load preset."), 1);
    EXPECT_EQ(logged(1, "Legacy look converter - no looklist element found"), 1);
}

TEST_F(LookPresetWidgetTest, PanelMenuOpensOnlyOverATreeItem)
{
    auto panel = makePanel();
    // The menu is reached through one of its actions, as the parent of that action.
    auto* const menu = qobject_cast<QMenu*>(action(*panel, QStringLiteral("Look Setup..."))->parent());
    ASSERT_TRUE(menu);
    QWidget* const viewport = panel->view()->viewport();
    // The event is sent to the panel itself, with the point in viewport and in screen coordinates.
    // sendEvent() returns after delivery, so the menu's state can be checked straight away.
    auto rightClick = [&](QPoint const& local) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, viewport->mapToGlobal(local));
        QApplication::sendEvent(panel.get(), &event);
    };
    // Two pixels above the lower edge of the viewport. At the height makePanel sets, the few
    // top-level rows end well above that, so there is no item under the point.
    rightClick(QPoint(viewport->width() / 2, viewport->height() - 2));
    EXPECT_FALSE(menu->isVisible());
    // visualRect() is in viewport coordinates, which is what rightClick expects.
    rightClick(panel->view()->visualRect(rowNamed(panel->model(), QStringLiteral("Meta"))).center());
    EXPECT_TRUE(menu->isVisible());
    // Closes the popup so that it does not stay open beyond the test.
    menu->close();
}
