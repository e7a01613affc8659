#include "prefs/PreferencesTestSupport.h"

#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesDialog.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "ui/prefs/ZarnTovaPreferencesInputDevicesPage.h"
#include "ui/prefs/ZarnTovaPreferencesPage.h"
#include "ui/prefs/ZarnTovaPreferencesSDIPage.h"
#include "ui/prefs/ZarnTovaPreferencesTimelinePage.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"
#include "support/ModalScript.h"
#include "support/ScreenRun.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/widgets/ApplicationStyleGuard.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaDropDown.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

using pellix::test::ModalScript;

class PreferencesDialogTest : public PreferencesTest
{
protected:
    static QStringList tabTexts(ZarnTovaPreferencesDialog const& dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog.tabList()->count(); ++i)
            texts << dialog.tabList()->item(i)->text();
        return texts;
    }

    static QList<int> builtPages(ZarnTovaPreferencesDialog const& dialog)
    {
        QList<int> built;
        for (int i = 0; i < dialog.pages().size(); ++i)
            if (dialog.pages()[i]->areWidgetsCreated())
                built << i;
        return built;
    }

    static QSize storedSize()
    {
        QSettings layout(ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/PreferencesDialog.ini"),
                         QSettings::IniFormat);
        return layout.value(QStringLiteral("window/size")).toSize();
    }

    // The dialog the launcher opens, as the step sees it.
    static ModalScript::Step onDialog(std::function<void(ZarnTovaPreferencesDialog&)> action)
    {
        return [action](QWidget* widget) {
            auto* dialog = qobject_cast<ZarnTovaPreferencesDialog*>(widget);
            if (!dialog)
                return false;
            action(*dialog);
            return true;
        };
    }

    template <typename Page> static Page* page(ZarnTovaPreferencesDialog& dialog, int index)
    {
        return dynamic_cast<Page*>(dialog.pages().at(index));
    }
};

TEST_F(PreferencesDialogTest, TabsFollowTheProgramsFeed)
{
    QStringList const twelve = {"General", "Image Pipeline", "Monitoring Out", "System", "Snapshot", "Timeline",
                                "Import",  "Export",         "Transcode",      "Cache",  "Keyboard", "UI Devices"};
    ZarnTovaPreferencesDialog withoutFeed({}, {}, nullptr, ZarnVersion::NoUpdater);
    EXPECT_EQ(tabTexts(withoutFeed), twelve);
    EXPECT_EQ(withoutFeed.pageStack()->count(), 12);
    EXPECT_EQ(withoutFeed.windowTitle(), QStringLiteral("Preferences"));

    ZarnTovaPreferencesDialog withFeed({}, {}, nullptr, ZarnVersion::BetaFeed);
    EXPECT_EQ(tabTexts(withFeed), twelve + QStringList{"Updates"});
    for (int i = 0; i < withFeed.pages().size(); ++i)
        EXPECT_EQ(withFeed.pageStack()->widget(i), withFeed.pages()[i]->getWidget()) << i;
    EXPECT_TRUE(builtPages(withFeed).isEmpty()) << "nothing is built before a model is attached";
}

TEST_F(PreferencesDialogTest, PagesAreBuiltWhenFirstChosenAndFilledOnce)
{
    ZarnTovaPreferences preferences;
    preferences.getTimelineGuiSettings()->thumbnailStyle = 2;
    ZarnTovaPreferencesDialog dialog({}, {}, nullptr, ZarnVersion::NoUpdater);
    dialog.setTab(5);
    EXPECT_TRUE(builtPages(dialog).isEmpty()) << "no model, no building";

    dialog.setupWidgets(&preferences);
    EXPECT_EQ(builtPages(dialog), QList<int>{0});
    dialog.setTab(5);
    EXPECT_EQ(builtPages(dialog), (QList<int>{0, 5}));
    EXPECT_EQ(dialog.pageStack()->currentIndex(), 5);
    auto* timeline = page<ZarnTovaPreferencesTimelinePage>(dialog, 5);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->thumbnailStyleBox()->currentIndex(), 2);

    // The model changes under the open dialog; the page keeps what the user chose and is not refilled.
    timeline->thumbnailStyleBox()->setCurrentIndex(1);
    preferences.getTimelineGuiSettings()->thumbnailStyle = 0;
    dialog.setTab(0);
    dialog.setTab(5);
    EXPECT_EQ(timeline->thumbnailStyleBox()->currentIndex(), 1);
    EXPECT_EQ(builtPages(dialog), (QList<int>{0, 5}));
    dialog.onTabChanged(-1);
    dialog.onTabChanged(99);
    EXPECT_EQ(builtPages(dialog), (QList<int>{0, 5}));
}

TEST_F(PreferencesDialogTest, OkAppliesTheBuiltPagesAndSavesTheModel)
{
    ZarnTovaPreferences preferences;
    preferences.getTimelineGuiSettings()->thumbnailStyle = 2;
    // A value the transcode page would raise to 1 if it were applied.
    preferences.getTranscodeGuiSettings()->maxExportJobs = 0;
    ZarnTovaPreferencesDialogLauncher launcher({}, {}, nullptr);
    QSignalSpy changed(&launcher, &ZarnTovaPreferencesDialogLauncher::preferencesChanged);
    launcher.showDialog();
    EXPECT_FALSE(QFile::exists(path())) << "no model: nothing opens, nothing is written";
    launcher.connectTo(&preferences);

    QList<int> built;
    ModalScript script;
    script.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.pageStack()->currentIndex(), 5);
        page<ZarnTovaPreferencesTimelinePage>(dialog, 5)->thumbnailStyleBox()->setCurrentIndex(1);
        built = builtPages(dialog);
        dialog.accept();
    }));
    launcher.showDialogAtIndex(5);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(built, (QList<int>{0, 5}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(preferences.getTimelineGuiSettings()->thumbnailStyle, 1);
    EXPECT_EQ(preferences.getTranscodeGuiSettings()->maxExportJobs, 0) << "a page never shown is not applied";

    // Read back from the store the launcher saved.
    ZarnTovaPreferences reread;
    reread.loadSettings();
    EXPECT_EQ(reread.getTimelineGuiSettings()->thumbnailStyle, 1);
}

TEST_F(PreferencesDialogTest, TheMonitoringPagesTransformIsTheOneKept)
{
    ZarnTovaPreferences preferences;
    auto general = preferences.getGeneralSettings();
    OutputTransformSettings const bt1886(QStringLiteral("Default"), 1, 1005, 18, 1000, true);
    general->setMonitorTransformSettings(&bt1886);
    ZarnTovaPreferencesDialog dialog({}, {}, nullptr, ZarnVersion::NoUpdater);
    dialog.setupWidgets(&preferences);
    dialog.setTab(1);
    dialog.setTab(2);
    TovaDropDown* gamma = page<ZarnTovaPreferencesSDIPage>(dialog, 2)->transformBox()->getGammaCurveWidget();
    gamma->setCurrentIndex(gamma->findText(QStringLiteral("Gamma 2.6")));
    dialog.apply(preferences);
    EXPECT_EQ(general->getMonitorTransformSettings()->getGamma(), 1002);
    EXPECT_EQ(general->getMonitorTransformSettings()->getMidGreyNitsPercent(), 18);
}

// Opened from its menu item on a fresh home and turned straight to one page, as a user looking for a setting
// does, every page fits the dialog: its buttons, scrolled to where a page is taller than the room, show their
// whole captions inside the dialog, uncut by the scroll area's edge, and its tables' columns lie inside their
// views; so do the surfaces' pages when they are on.
TEST_F(PreferencesDialogTest, EveryPageFitsTheDialogWhenShown)
{
    auto& handler = ZarnUiDevice::UserInterfaceDeviceHandler::Instance();
    struct Shutdown
    {
        ZarnUiDevice::UserInterfaceDeviceHandler& handler;
        ~Shutdown() { handler.shutdown(); }
    } const shutdown{handler};
    for (bool const surfaces : {false, true}) {
        SCOPED_TRACE(surfaces ? "with the surfaces' pages" : "without surfaces");
        TovaSettings().setValue(QLatin1String(ZarnUiDevice::ExternalDevicesEnabledConfigKey), surfaces);
        if (surfaces)
            for (ZarnUiDevice::UiDevice kind : {ZarnUiDevice::EuCon, ZarnUiDevice::Tangent})
                handler.addDevice(ZarnUiDevice::deviceFactory(kind));
        int pageCount = 1;
        for (int index = 0; index < pageCount; ++index) {
            // A fresh home: no size kept from an earlier showing.
            QFile::remove(ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/PreferencesDialog.ini"));
            ZarnTovaPreferences preferences;
            QWidget actionOwner;
            ZarnTovaPreferencesDialogLauncher launcher({}, {}, nullptr);
            std::unique_ptr<QAction> const action(launcher.createAction(&actionOwner));
            launcher.connectTo(&preferences);
            ModalScript script;
            script.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
                pageCount = int(dialog.pages().size());
                // As large as a desk's screen lets it open; on this small screen a page would also scroll
                // sideways, which the laptop's case below looks at.
                dialog.resize(1000, 700);
                dialog.setTab(index);
                QCoreApplication::processEvents();
                QWidget* const page = dialog.pageStack()->currentWidget();
                SCOPED_TRACE(dialog.tabList()->item(index)->text().toStdString());
                QRect const inside = dialog.rect();
                auto* const area = dialog.findChild<QScrollArea*>();
                ASSERT_TRUE(area);
                for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                    if (!button->isVisibleTo(&dialog) || button->text().isEmpty())
                        continue;
                    SCOPED_TRACE(button->text().toStdString());
                    // A tall page scrolls: the button is looked at where scrolling brings it.
                    area->ensureWidgetVisible(button, 0, 0);
                    QCoreApplication::processEvents();
                    QRect const at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
                    EXPECT_TRUE(inside.contains(at))
                        << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " in "
                        << inside.width() << "x" << inside.height();
                    EXPECT_TRUE(textFits(button));
                    EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect());
                }
                for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
                    QHeaderView* header = nullptr;
                    if (auto* table = qobject_cast<QTableView*>(view))
                        header = table->horizontalHeader();
                    else if (auto* tree = qobject_cast<QTreeView*>(view))
                        header = tree->header();
                    if (!header || !view->isVisibleTo(&dialog) || header->isHidden())
                        continue;
                    for (int column = 0; column < header->count(); ++column) {
                        if (header->isSectionHidden(column))
                            continue;
                        SCOPED_TRACE(
                            view->model()->headerData(column, Qt::Horizontal).toString().toStdString());
                        int const right =
                            header->sectionViewportPosition(column) + header->sectionSize(column);
                        EXPECT_LE(right, header->viewport()->width() + 1);
                        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column) / 2);
                    }
                }
                dialog.reject();
            }));
            action->trigger();
            EXPECT_TRUE(script.done());
        }
    }
}

TEST_F(PreferencesDialogTest, CancelAppliesNothingRestoresShortcutsAndKeepsTheSize)
{
    QAction play(QStringLiteral("Play"));
    play.setShortcut(QKeySequence(Qt::Key_Space));
    // The settings keep the group without owning it.
    auto const owned = std::make_unique<KeyboardShortcutGroup>(QStringLiteral("Tests"));
    KeyboardShortcutGroup* const group = owned.get();
    ZarnTovaPreferences preferences;
    group->setActions({&play});
    preferences.getKeyboardShortcutSettings()->addGroup(group);
    preferences.getTimelineGuiSettings()->thumbnailStyle = 2;

    QWidget actionOwner; // outlives the launcher, as the main window does
    ZarnTovaPreferencesDialogLauncher launcher({}, {}, nullptr);
    QAction* action = launcher.createAction(&actionOwner);
    EXPECT_EQ(action->text(), QStringLiteral("Preferences..."));
    launcher.connectTo(&preferences);
    QSignalSpy changed(&launcher, &ZarnTovaPreferencesDialogLauncher::preferencesChanged);

    ModalScript script;
    script.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
        EXPECT_EQ(dialog.pageStack()->currentIndex(), 0) << "the action opens the first page";
        dialog.setTab(5);
        page<ZarnTovaPreferencesTimelinePage>(dialog, 5)->thumbnailStyleBox()->setCurrentIndex(0);
        dialog.setTab(10);
        play.setShortcut(QKeySequence(QStringLiteral("Ctrl+P"))); // as the shortcut editor does
        dialog.setTab(11);
        // The surfaces switch is written at once, whatever the dialog does next.
        page<ZarnTovaPreferencesInputDevicesPage>(dialog, 11)->enabledCheckBox()->click();
        dialog.resize(700, 500);
        dialog.reject();
    }));
    action->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(play.shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(preferences.getTimelineGuiSettings()->thumbnailStyle, 2);
    EXPECT_TRUE(TovaSettings().value(QStringLiteral("external_surfaces_enabled")).toBool());
    EXPECT_EQ(storedSize(), QSize(700, 500)) << "the size of a cancelled showing is kept";

    // A new launcher, as after a restart, opens at the kept size.
    ZarnTovaPreferencesDialogLauncher next({}, {}, nullptr);
    next.connectTo(&preferences);
    QSize opened;
    ModalScript again;
    again.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
        opened = dialog.size();
        dialog.reject();
    }));
    next.showDialogAtIndex(5);
    EXPECT_EQ(opened, QSize(700, 500));
    delete action;
}

// Under the program's style each page name shows whole on one line, and so does each shortcut's name beside
// its shortcut, the longest included.
TEST_F(PreferencesDialogTest, PageNamesAndShortcutNamesShowWhole)
{
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    std::vector<std::unique_ptr<QAction>> actions;
    for (char const* name : {"Play", "Audio Sync Offset 1 Frame Forward", "Audio Sync Offset 1 Frame Backward"})
        actions.push_back(std::make_unique<QAction>(QString::fromLatin1(name)));
    actions[1]->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Alt+F12")));
    auto const owned = std::make_unique<KeyboardShortcutGroup>(QStringLiteral("Tests"));
    owned->setActions({actions[0].get(), actions[1].get(), actions[2].get()});
    ZarnTovaPreferences preferences;
    preferences.getKeyboardShortcutSettings()->addGroup(owned.get());
    ZarnTovaPreferencesDialogLauncher launcher({}, {}, nullptr);
    launcher.connectTo(&preferences);
    ModalScript script;
    script.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
        QListWidget* const list = dialog.tabList();
        for (int row = 0; row < list->count(); ++row)
            EXPECT_TRUE(itemTextFits(list, list->model()->index(row, 0)));
        dialog.setTab(10);
        QCoreApplication::processEvents();
        auto* const table = dialog.pageStack()->currentWidget()->findChild<QTreeView*>();
        ASSERT_TRUE(table);
        ASSERT_EQ(table->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            for (int column : {0, 1})
                EXPECT_TRUE(itemTextFits(table, table->model()->index(row, column)));
        dialog.reject();
    }));
    launcher.showDialog();
    EXPECT_TRUE(script.done());
}

// Tab from the page list runs through the page shown as it lies on the screen, container by container and
// row by row, then to OK and Cancel and round to the list; the list shows when it has the keys.
TEST_F(PreferencesDialogTest, TabVisitsTheControlsInScreenOrderAndTheListShowsItsFocus)
{
    ZarnTovaPreferences preferences;
    ZarnTovaPreferencesDialogLauncher launcher({}, {}, nullptr);
    launcher.connectTo(&preferences);
    ModalScript script;
    script.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
        QApplication::setActiveWindow(&dialog);
        QListWidget* const list = dialog.tabList();
        QList<QAbstractButton*> buttons = dialog.findChild<QDialogButtonBox*>()->buttons();
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        for (int index = 0; index < int(dialog.pages().size()); ++index) {
            dialog.setTab(index);
            QCoreApplication::processEvents();
            QWidget* const page = dialog.pageStack()->currentWidget();
            SCOPED_TRACE(list->item(index)->text().toStdString());
            list->setFocus(Qt::TabFocusReason);
            QList<QWidget*> visited{QApplication::focusWidget()};
            for (int step = 0; step < 400; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* const now = QApplication::focusWidget();
                if (now == list)
                    break;
                if (now != visited.back())
                    visited << now;
            }
            ASSERT_EQ(QApplication::focusWidget(), list) << "Tab comes round to the page list";
            ASSERT_GE(visited.size(), 3);
            EXPECT_EQ(visited.front(), list);
            EXPECT_EQ(visited.mid(visited.size() - 2), (QList<QWidget*>{buttons[0], buttons[1]}));
            QList<QWidget*> const onPage = visited.mid(1, visited.size() - 3);
            // Every control of the page that takes Tab, once.
            for (QWidget* const control : page->findChildren<QWidget*>()) {
                if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) &&
                    !control->focusProxy()) {
                    EXPECT_EQ(onPage.count(control), 1) << control->metaObject()->className() << " "
                                                        << control->objectName().toStdString();
                }
            }
            // Of two controls side by side in one container, the one above, or on the left, comes first.
            for (int a = 0; a < onPage.size(); ++a) {
                for (int b = a + 1; b < onPage.size(); ++b) {
                    if (onPage[a]->parentWidget() != onPage[b]->parentWidget())
                        continue;
                    QRect const first = onPage[a]->geometry();
                    QRect const later = onPage[b]->geometry();
                    bool const sameRow = later.center().y() >= first.top() && later.center().y() <= first.bottom();
                    EXPECT_FALSE(later.bottom() < first.top() || (sameRow && later.right() < first.left()))
                        << onPage[a]->metaObject()->className() << " at " << first.x() << "," << first.y()
                        << " before " << onPage[b]->metaObject()->className() << " at " << later.x() << ","
                        << later.y();
                }
            }
            // Backtab goes the other way.
            QTest::keyClick(list, Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
        }
        list->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QImage const focused = list->grab().toImage();
        buttons[0]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_NE(list->grab().toImage(), focused) << "the list looks the same with and without the keys";
        dialog.reject();
    }));
    launcher.showDialog();
    EXPECT_TRUE(script.done());
}

// The size once the window manager has answered the last resize: unchanged for a tenth of a second.
static QSize settledSize(QWidget const& widget)
{
    QSize last = widget.size();
    for (int still = 0, waited = 0; still < 5 && waited < 5000; waited += 20) {
        QTest::qWait(20);
        still = widget.size() == last ? still + 1 : 0;
        last = widget.size();
    }
    return last;
}

// Turning the pages never changes the dialog's size: on a fresh home it keeps the size it opened at on every
// page, whole page list in sight, and keeps none for the next time; once the user has sized it, it stays at
// that size on every page and keeps it for the next time. A page taller than the room scrolls inside it.
TEST_F(PreferencesDialogTest, SwitchingPagesKeepsTheSizeTheUserGave)
{
    QFile::remove(ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/PreferencesDialog.ini"));
    ZarnTovaPreferences preferences;
    ZarnTovaPreferencesDialogLauncher launcher({}, {}, nullptr);
    launcher.connectTo(&preferences);
    ModalScript fresh;
    fresh.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
        QSize const first = settledSize(dialog);
        QListWidget* const list = dialog.tabList();
        for (int index : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}) {
            dialog.setTab(index);
            SCOPED_TRACE(list->item(index)->text().toStdString());
            QSize const now = settledSize(dialog);
            EXPECT_EQ(now, first) << now.width() << "x" << now.height();
            for (int row = 0; row < list->count(); ++row)
                EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row))))
                    << list->item(row)->text().toStdString() << " cut from the page list";
        }
        dialog.reject();
    }));
    launcher.showDialog();
    EXPECT_TRUE(fresh.done());
    EXPECT_FALSE(storedSize().isValid()) << "no size kept that the user did not give";

    QSize const chosen(600, 480);
    ModalScript sized;
    sized.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
        // The user drags the dialog once it is up.
        settledSize(dialog);
        dialog.resize(chosen);
        QCoreApplication::processEvents();
        for (int index : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}) {
            dialog.setTab(index);
            SCOPED_TRACE(dialog.tabList()->item(index)->text().toStdString());
            // A window manager answers the resize on its own time, later on a busy machine.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.size() == chosen; }, 60000))
                << dialog.width() << "x" << dialog.height();
            EXPECT_EQ(settledSize(dialog), chosen);
        }
        dialog.accept();
    }));
    launcher.showDialog();
    EXPECT_TRUE(sized.done());
    EXPECT_EQ(storedSize(), chosen);
}

// On a laptop's screen, opened on a fresh home and with a size kept from a larger screen, the dialog and its
// frame stay inside the screen on every page, with OK and Cancel in sight, and the lowest control of a tall
// page is reached by scrolling.
TEST_F(PreferencesDialogTest, EveryPageStaysInsideTheScreen)
{
    if (qEnvironmentVariableIsEmpty("PELLIX_PREFS_SCREEN_CHILD"))
        GTEST_SKIP() << "only run on the private display";
    for (QSize const kept : {QSize(), QSize(1800, 1000)}) {
        SCOPED_TRACE(kept.isValid() ? "a size kept from a larger screen" : "a fresh home");
        QFile::remove(ZarnApplication::appPreferencesDir() + QStringLiteral("/Layout/PreferencesDialog.ini"));
        if (kept.isValid()) {
            QSettings layout(ZarnApplication::appPreferencesDir() +
                                 QStringLiteral("/Layout/PreferencesDialog.ini"),
                             QSettings::IniFormat);
            layout.setValue(QStringLiteral("window/size"), kept);
        }
        ZarnTovaPreferences preferences;
        ZarnTovaPreferencesDialogLauncher launcher({}, {}, nullptr);
        launcher.connectTo(&preferences);
        ModalScript script;
        script.then(onDialog([&](ZarnTovaPreferencesDialog& dialog) {
            QRect const screen = dialog.screen()->availableGeometry();
            static_cast<void>(
                QTest::qWaitFor([&] { return dialog.frameGeometry() != dialog.geometry(); }, 30000));
            QSize const first = settledSize(dialog);
            QList<QAbstractButton*> const buttons = dialog.findChild<QDialogButtonBox*>()->buttons();
            auto* const area = dialog.findChild<QScrollArea*>();
            ASSERT_TRUE(area);
            for (int index = 0; index < int(dialog.pages().size()); ++index) {
                dialog.setTab(index);
                SCOPED_TRACE(dialog.tabList()->item(index)->text().toStdString());
                EXPECT_EQ(settledSize(dialog), first);
                QRect const frame = dialog.frameGeometry();
                EXPECT_TRUE(screen.contains(frame))
                    << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
                for (QAbstractButton* const button : buttons) {
                    QRect const at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
                    EXPECT_TRUE(dialog.rect().contains(at)) << button->text().toStdString();
                }
                // The page's lowest control, scrolled to, shows whole.
                QWidget* lowest = nullptr;
                for (QWidget* const control : dialog.pageStack()->currentWidget()->findChildren<QWidget*>())
                    if (control->isVisibleTo(&dialog) && (control->focusPolicy() & Qt::TabFocus) &&
                        (!lowest || control->mapTo(&dialog, QPoint(0, control->height())).y() >
                                        lowest->mapTo(&dialog, QPoint(0, lowest->height())).y()))
                        lowest = control;
                if (lowest) {
                    area->ensureWidgetVisible(lowest, 0, 0);
                    QCoreApplication::processEvents();
                    EXPECT_EQ(lowest->visibleRegion().boundingRect().height(), lowest->height())
                        << lowest->metaObject()->className();
                }
            }
            dialog.reject();
        }));
        launcher.showDialog();
        EXPECT_TRUE(script.done());
    }
}

// The same two cases on a desk's screen under a window manager, which frames the dialog and answers its
// resizes on its own time.
TEST(PreferencesDialogScreenTest, TabOrderAndTheUsersSizeHoldUnderAWindowManager)
{
    testapplication::shared<QApplication>("test_prefs");
    pellix::test::runCasesOnScreen(
        "1920x1080x24", "PELLIX_PREFS_SCREEN_CHILD",
        QStringLiteral("PreferencesDialogTest.TabVisitsTheControlsInScreenOrderAndTheListShowsItsFocus:"
                       "PreferencesDialogTest.SwitchingPagesKeepsTheSizeTheUserGave"));
}

TEST(PreferencesDialogScreenTest, EveryPageStaysInsideALaptopsScreen)
{
    testapplication::shared<QApplication>("test_prefs");
    pellix::test::runCasesOnScreen(
        "1366x768x24", "PELLIX_PREFS_SCREEN_CHILD",
        QStringLiteral("PreferencesDialogTest.EveryPageStaysInsideTheScreen:"
                       "PreferencesDialogTest.SwitchingPagesKeepsTheSizeTheUserGave"));
}

} // namespace
