/*
 * Works the presets button of an effect as a user does, with mouse clicks, keys and real dialogs,
 * and checks the menu, the user's store and the signal that asks for a preset to be applied.
 * Built-in and user presets live in two stores that number their rows separately. A dialog started
 * from the menu waits for an answer, so each test queues its ModalScript steps before it chooses
 * the entry. The fixture redirects the home folder before it creates the manager, so saving never
 * meets presets from an earlier run.
 */
#include "ui/effects/EffectPresetManager.h"

#include "EffectsTestSupport.h"

#include "core/ZarnApplication.h"
#include "effects/ZarnImageFilmGrainEffect.h"
#include "sidecar/PresetTestSupport.h"
#include "support/ModalScript.h"
#include "support/TempDir.h"
#include "ui/effects/EffectPresetDb.h"
#include "ui/effects/EffectPresetManagerDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using pellix::test::ModalScript;

QString const FilmLookId = QString::fromLatin1(ZarnImageFilmGrainEffect::ClassId);
// The film looks the build writes into the built-in store.
QStringList const BuiltIn{"Fine 35mm", "Classic 35mm", "Gritty 16mm", "Home Movie 8mm"};
// The tail of the menu whatever presets come before it, with "-" standing for a separator as in
// openMenu.
QStringList const Commands{"Save Preset...",   "-", "Import Preset...",
                           "Export Preset...", "-", "Manage Presets..."};

// The save dialog: the name is typed over the proposed one, then OK, or Cancel for a null name.
ModalScript::Step typeName(QString const& name, QString* proposed = nullptr)
{
    // The captures are copies because the step runs after this function has returned. The string
    // behind proposed belongs to the caller and has to outlive the script.
    return [name, proposed](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        // Another dialog is turned down before anything in it is touched.
        if (dialog->windowTitle() != QStringLiteral("Save Preset") || !edit)
            return false;
        // Has to be read before the next statement overwrites the text.
        if (proposed)
            *proposed = edit->text();
        edit->setText(name);
        // The test is for null, not for empty: an empty but non-null name is confirmed with OK, so
        // both ways of giving no name can be played.
        pellix::test::findButton(dialog, name.isNull() ? QStringLiteral("Cancel") : QStringLiteral("OK"))
            ->click();
        return true;
    };
}

// One effect editor's presets button, in a fresh user data folder (no presets folder yet).
class EffectPresetManagerTest : public EffectsTest
{
protected:
    // The constructor body runs before SetUp, so the paths looked up from there on already lie in
    // the temporary folder.
    EffectPresetManagerTest() { m_home.redirectHome(); }

    void SetUp() override
    {
        EffectsTest::SetUp();
        // The tests rely on a data folder that does not exist yet and on a built-in store that
        // does; without either, their expected menus would not hold.
        ASSERT_FALSE(QDir(ZarnApplication::appSettingsPath()).exists());
        ASSERT_TRUE(QFile::exists(EffectPresetManager::builtInStorePath()))
            << EffectPresetManager::builtInStorePath().toStdString();
        // Keeps the current settings apart from the built-in "Fine 35mm", whose strength is 0.15,
        // so a test can tell which of the two was applied.
        m_effect->setStrength(0.42f);
        m_manager = std::make_unique<EffectPresetManager>(FilmLookId, nullptr);
        m_manager->setEffect(m_effect);
    }

    QMenu* menu() { return m_manager->getMenu(); }

    // The entries the open menu shows, top to bottom; "-" for a separator it draws.
    QStringList openMenu()
    {
        // popup returns at once and leaves the menu open, so a caller that only wants the list has
        // to hide it afterwards. Processing events lets the menu appear before it is measured.
        menu()->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        QStringList shown;
        for (QAction* action : menu()->actions()) {
            // The menu can hold actions it does not draw, such as a separator with nothing to
            // separate; their rectangle is empty.
            if (!menu()->actionGeometry(action).isEmpty())
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return shown;
    }

    // Opens the menu and clicks the entry, as a user does.
    void choose(QString const& text, int occurrence = 0)
    {
        openMenu();
        for (QAction* action : menu()->actions()) {
            // The counter goes down only on a matching text, because && stops before it otherwise.
            // With occurrence 1 the first match compares 1 and is passed over, and the second
            // compares 0 and is clicked.
            if (action->text() == text && occurrence-- == 0) {
                QPoint const at = menu()->actionGeometry(action).center();
                QTest::mousePress(menu(), Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseRelease(menu(), Qt::LeftButton, Qt::NoModifier, at);
                QCoreApplication::processEvents();
                return;
            }
        }
        // Closes the menu before reporting, so that it does not stay open over what follows.
        menu()->hide();
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    void save(QString const& name)
    {
        ModalScript script;
        script.then(typeName(name));
        choose(QStringLiteral("Save Preset..."));
        // Without this check a save whose dialog never came up would go unnoticed.
        EXPECT_TRUE(script.done());
    }

    // Declared first and so destroyed last: the manager is gone before the folder holding its
    // store is removed.
    pellix::test::TempDir m_home;
    boost::shared_ptr<ZarnImageFilmGrainEffect> m_effect = boost::make_shared<ZarnImageFilmGrainEffect>();
    std::unique_ptr<EffectPresetManager> m_manager;
};

TEST_F(EffectPresetManagerTest, TheButtonIsTheGearWithItsTooltip)
{
    QPushButton* const button = m_manager->getButton();
    EXPECT_EQ(button->objectName(), QStringLiteral("GearButtonIndexWidget"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Presets"));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->menu(), menu());
    EXPECT_FALSE(button->icon().isNull());
}

TEST_F(EffectPresetManagerTest, AKindWithoutPresetsShowsOnlyTheCommands)
{
    EffectPresetManager levels(QStringLiteral("com.zarn.effect.levels.v1"), nullptr);
    // openMenu works on the fixture's own manager, so the same steps are repeated here for a
    // manager of another effect.
    levels.getMenu()->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    QStringList shown;
    for (QAction* action : levels.getMenu()->actions()) {
        if (!levels.getMenu()->actionGeometry(action).isEmpty())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    levels.getMenu()->hide();
    // With no presets above the commands no leading separator may be drawn either.
    EXPECT_EQ(shown, Commands);
}

// A fresh data folder has no presets folder: the first save makes it, and every save shows next time.
TEST_F(EffectPresetManagerTest, SavedPresetsFollowTheBuiltInOnesInTheMenuAndInTheFile)
{
    QString proposed;
    {
        ModalScript script;
        // Written out instead of calling save because the proposed name has to be caught as well.
        script.then(typeName(QStringLiteral("Warm"), &proposed));
        choose(QStringLiteral("Save Preset..."));
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(proposed, QStringLiteral("Preset"));
    save(QStringLiteral("Warm"));
    // A second "Warm" is a preset of its own and does not replace the first. User presets sit
    // between two separators, after the built-in ones.
    QStringList const expected = BuiltIn + QStringList{"-", "Warm", "Warm", "-"} + Commands;
    EXPECT_EQ(openMenu(), expected);
    menu()->hide();

    EXPECT_EQ(sqliteShell(EffectPresetManager::userStorePath(),
                          QStringLiteral("SELECT rowid,class_id,name FROM Presets")),
              QStringLiteral("1|com.zarn.effect.filmlook.v1|Warm\n2|com.zarn.effect.filmlook.v1|Warm"));
    // The stored data is what the effect itself writes for a session, apart from white space at
    // the ends.
    EXPECT_EQ(sqliteShell(EffectPresetManager::userStorePath(),
                          QStringLiteral("SELECT data FROM Presets WHERE rowid=1")),
              QString::fromUtf8(m_effect->getSessionData()).trimmed());
}

TEST_F(EffectPresetManagerTest, AnEmptyOrCancelledNameSavesNothing)
{
    // The first name is empty and confirmed with OK; the second is null, so the dialog is
    // cancelled.
    save(QString(""));
    save(QString());
    // Without user presets a single separator is left between the built-in entries and the
    // commands.
    EXPECT_EQ(openMenu(), BuiltIn + QStringList{"-"} + Commands);
    menu()->hide();
}

TEST_F(EffectPresetManagerTest, ChoosingAPresetAsksForItAndTellsBuiltInFromUserRowsOfTheSameId)
{
    save(QStringLiteral("Mine"));
    // Connected after the save, so that only the choices below are counted.
    QSignalSpy applied(m_manager.get(), &EffectPresetManager::applyPresetRequested);
    choose(QStringLiteral("Fine 35mm"));
    choose(QStringLiteral("Mine"));
    // A command entry carries no preset: nothing is applied.
    ModalScript script;
    script.then([](QWidget* dialog) {
        // The comma makes the step return true whatever invokeMethod returns. The slot is called
        // by name because a plain QWidget has no accept. The dialog appears only because a user
        // preset was saved above.
        return dialog->windowTitle() == QStringLiteral("Manage Presets") &&
               (QMetaObject::invokeMethod(dialog, "accept"), true);
    });
    choose(QStringLiteral("Manage Presets..."));
    ASSERT_EQ(applied.count(), 2);
    // Both are row 1 of their store.
    EXPECT_EQ(applied.at(0).at(0).toString(), QStringLiteral("Fine 35mm"));
    // The strength comes from the built-in store, while the second signal has to carry the session
    // data saved from the effect. Looking up row 1 in the wrong store would swap or repeat the
    // two.
    EXPECT_TRUE(applied.at(0).at(1).toByteArray().contains("strength=\"0.15\""));
    EXPECT_EQ(applied.at(1).at(0).toString(), QStringLiteral("Mine"));
    EXPECT_EQ(applied.at(1).at(1).toByteArray(), m_effect->getSessionData());
}

TEST_F(EffectPresetManagerTest, WithoutAnEffectChoosingSavingAndExportingDoNothing)
{
    // setEffect is never called on this manager.
    EffectPresetManager bare(FilmLookId, nullptr);
    QSignalSpy applied(&bare, &EffectPresetManager::applyPresetRequested);
    // Called directly because no menu is opened here; it stands in for the moment before the menu
    // shows, so that the loop below has its entries.
    bare.onAboutToShowMenu();
    // No script is waiting, so a dialog opened by the save or the export would hold up the test.
    bare.addPreset();
    bare.exportPreset();
    for (QAction* action : bare.getMenu()->actions())
        bare.onAction(action);
    EXPECT_EQ(applied.count(), 0);
}

TEST_F(EffectPresetManagerTest, ImportTakesTheFilesBytesUnderItsBaseNameAndRefusesLargeFiles)
{
    // Only the last suffix is dropped for the preset's name: "Warm Look.v2.xml" becomes "Warm
    // Look.v2", not "Warm Look".
    QString const warm = QString::fromStdString(m_home.file("Warm Look.v2.xml"));
    // The line ending and the trailing comment would be lost or altered if the import parsed the
    // file and wrote it out again, or read it as text.
    QByteArray const bytes("<filmgrain strength=\"0.7\" size=\"1.9\" />\r\n<!-- kept as it is -->");
    {
        // The block closes the file, so its bytes are on disk before the import reads them.
        QFile file(warm);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString const huge = QString::fromStdString(m_home.file("huge.xml"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused.
        file.write(QByteArray(int(EffectPresetManager::MaxImportBytes) + 1, 'x'));
    }
    ModalScript script;
    QString caption;
    script.chooseFile(warm, &caption);
    choose(QStringLiteral("Import Preset..."));
    // The refusal comes as a message box after the file has been chosen, so this second import
    // needs two steps.
    script.chooseFile(huge).answer(QStringLiteral("Import Preset"), QStringLiteral("OK"));
    choose(QStringLiteral("Import Preset..."));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(caption, QStringLiteral("Import Preset"));
    // Only the answered message box is recorded here; the two file choices are not.
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(script.seen()[0].text.contains(QStringLiteral("huge.xml")));

    // The refused file must leave no entry, not even an empty one.
    EXPECT_EQ(openMenu(), (BuiltIn + QStringList{"-", "Warm Look.v2", "-"} + Commands));
    menu()->hide();
    QSignalSpy applied(m_manager.get(), &EffectPresetManager::applyPresetRequested);
    choose(QStringLiteral("Warm Look.v2"));
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(1).toByteArray(), bytes);
}

TEST_F(EffectPresetManagerTest, ExportReplacesTheFileWithTheCurrentSettingsAndLeavesNothingElse)
{
    QString const target = QString::fromStdString(m_home.file("out/grain.xml"));
    QDir().mkpath(QFileInfo(target).path());
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Fills the target with other content first, so an export that added to the file or failed
        // to replace it would be caught by the comparison.
        file.write(QByteArray(4096, 'o'));
    }
    ModalScript script;
    // The file dialog asks before it replaces a file, from inside its accept: accepted later, so that the
    // question is a step of its own.
    script
        .then([target](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            // The lookup by object name finds the name field of Qt's own file dialog; any other
            // widget gives null and the step returns false.
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return false;
            name->setText(target);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        })
        .answer(QStringLiteral("Export Preset"), QStringLiteral("Yes"));
    choose(QStringLiteral("Export Preset..."));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(PresetTest::readAll(target), m_effect->getSessionData());
    // A temporary or backup file left beside the target would appear in this listing.
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files), QStringList{"grain.xml"});
}

TEST_F(EffectPresetManagerTest, ManagingAKindWithoutUserPresetsSaysSoInsteadOfADialog)
{
    ModalScript script;
    script.answer(QStringLiteral("Manage Presets"), QStringLiteral("OK"));
    // The built-in presets of this effect do not count as something to manage.
    choose(QStringLiteral("Manage Presets..."));
    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text, QStringLiteral("There are no user-created presets for this effect."));
}

// Rename, a delete answered No, a delete answered Yes, all in the real dialog; the menu shows the result.
TEST_F(EffectPresetManagerTest, RenamesAndDeletesInTheDialogSurviveReopeningTheMenu)
{
    for (char const* name : {"A", "B", "C"})
        save(QString::fromLatin1(name));
    QStringList listed;
    auto const list = [](QWidget* dialog) { return dialog->findChild<QListView*>(); };
    auto const pressLater = [](QListView* view, Qt::Key key) {
        // The key opens a question that blocks until it is answered. Sent from within a step, it
        // would keep that step from returning, while the answer is a later step. The timer sends
        // it once the step is over, and is dropped if the view goes away first.
        QTimer::singleShot(0, view, [view, key] { QTest::keyClick(view, key); });
    };
    ModalScript script;
    script
        .then([&](QWidget* dialog) {
            QListView* const view = list(dialog);
            if (dialog->windowTitle() != QStringLiteral("Manage Presets") || !view)
                return false;
            // The names are read before anything is changed, for the comparison after the dialog
            // has closed.
            for (int row = 0; row < view->model()->rowCount(); ++row)
                listed << view->model()->index(row, 0).data().toString();
            // A double-click starts the rename, as the tooltip says.
            doubleClick(*view, view->model()->index(0, 0));
            auto* editor = view->findChild<QLineEdit*>();
            if (!editor)
                return ADD_FAILURE() << "no editor", true;
            // Return commits the new name, so row 0 changes from A to Renamed.
            editor->setText(QStringLiteral("Renamed"));
            QTest::keyClick(editor, Qt::Key_Return);
            // Row 1 is B. The No leaves it in place and still selected, so the Delete key of the
            // later step asks about the same preset.
            view->setCurrentIndex(view->model()->index(1, 0));
            pressLater(view, Qt::Key_Backspace);
            return true;
        })
        .answer(QStringLiteral("Delete Preset"), QStringLiteral("No"))
        .then([&](QWidget* dialog) {
            if (!list(dialog))
                return false;
            pressLater(list(dialog), Qt::Key_Delete);
            return true;
        })
        .answer(QStringLiteral("Delete Preset"), QStringLiteral("Yes"))
        .then([](QWidget* dialog) {
            QAbstractButton* const close = pellix::test::findButton(dialog, QStringLiteral("Close"));
            if (!close)
                return false;
            close->click();
            return true;
        });
    choose(QStringLiteral("Manage Presets..."));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(listed, (QStringList{"A", "B", "C"}));
    // Both keys have to raise the question, Backspace as well as Delete.
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen()[0].text,
              QStringLiteral("Are you sure you want to delete this preset? This action cannot be undone."));

    EXPECT_EQ(openMenu(), (BuiltIn + QStringList{"-", "Renamed", "C", "-"} + Commands));
    menu()->hide();
    // Deleting B leaves a gap: C keeps row id 3 and is not renumbered.
    EXPECT_EQ(
        sqliteShell(EffectPresetManager::userStorePath(), QStringLiteral("SELECT rowid,name FROM Presets")),
        QStringLiteral("1|Renamed\n3|C"));
}

TEST_F(EffectPresetManagerTest, ARenameToAnEmptyTextIsStoredAsAnEmptyName)
{
    // A store apart from the manager's, so the dialog is tested on its own with one known preset.
    auto store = boost::make_shared<EffectPresetDb>();
    QString const path = QString::fromStdString(m_home.file("own.db"));
    ASSERT_TRUE(store->open(path));
    store->addPreset(FilmLookId, QStringLiteral("Named"), "<filmgrain/>");
    EffectPresetManagerDialog dialog;
    ModalScript script;
    script.then([](QWidget* widget) {
        auto* view = widget->findChild<QListView*>();
        if (!view)
            return false;
        // Goes through the model, as an editor in the list would, but with a null string. It has
        // to reach the NOT NULL column as an empty text, and quote would show NULL if it did not.
        view->model()->setData(view->model()->index(0, 0), QString(), Qt::EditRole);
        QMetaObject::invokeMethod(widget, "accept");
        return true;
    });
    // Returns only when the dialog closes, so the step that accepts it has to be queued before.
    EXPECT_EQ(dialog.exec(store, FilmLookId), int(QDialog::Accepted));
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT quote(name) FROM Presets")), QStringLiteral("''"));
}

} // namespace
