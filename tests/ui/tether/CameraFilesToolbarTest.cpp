/*
 * Drives the toolbar on its own: state goes in through its public methods and simulated clicks,
 * and comes out through the label, the buttons' checked and enabled flags and recorded signals.
 * Child buttons are found by object name, so renaming one breaks these tests. A change of view
 * must be announced once, whether it came from a click or from setViewMode, and a choice that
 * changes nothing must stay silent.
 */
#include "ui/tether/CameraFilesToolbar.h"
#include "TetherTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>

namespace {

// Gives null for an unknown name, which is why the three view buttons are asserted before use.
QAbstractButton* button(const CameraFilesToolbar& bar, const char* name)
{
    return bar.findChild<QAbstractButton*>(name);
}

} // namespace

TEST(CameraFilesToolbar, ItemCountTexts)
{
    ensureApplication();
    CameraFilesToolbar bar(nullptr);
    auto* label = bar.findChild<QLabel*>();
    EXPECT_EQ(label->text(), "0 items");
    struct Case
    {
        int selected, total;
        const char* text;
    };
    // 0 and -1 both count as no selection; only then does the total choose between "item" and
    // "items".
    const Case cases[] = {{0, 1, "1 item"},     {0, 0, "0 items"}, {0, 12, "12 items"},
                          {-1, 1, "1 item"},    {3, 12, "3 of 12 selected"},
                          {1, 1, "1 of 1 selected"}};
    for (const Case& c : cases) {
        bar.onModelStatusUpdated(c.selected, c.total);
        EXPECT_EQ(label->text(), c.text) << c.selected << " " << c.total;
    }
    bar.setItemCountLabelText("Loading camera tree...");
    EXPECT_EQ(label->text(), "Loading camera tree...");
}

TEST(CameraFilesToolbar, ViewButtonsActAsOneExclusiveGroup)
{
    ensureApplication();
    // QSignalSpy keeps arguments as QVariant, so the enum has to be a registered type before its
    // values can be read back.
    qRegisterMetaType<camera_files_toolbar_view_mode_t>();
    CameraFilesToolbar bar(nullptr);
    QAbstractButton* icons = button(bar, "iconViewToolButton");
    QAbstractButton* list = button(bar, "listViewToolButton");
    QAbstractButton* transfers = button(bar, "fileTransfersViewToolButton");
    ASSERT_TRUE(icons && list && transfers);
    EXPECT_EQ(bar.viewMode(), CAMERA_FILES_TOOLBAR_VIEW_MODE_ICONS);
    EXPECT_TRUE(icons->isChecked());
    EXPECT_FALSE(button(bar, "goBackButton")->isEnabled());
    EXPECT_FALSE(button(bar, "goForwardButton")->isEnabled());
    EXPECT_FALSE(button(bar, "gotoEnclosingFolderButton")->isEnabled());

    QSignalSpy toggled(&bar, &CameraFilesToolbar::viewModeToggled);
    // A click on the checked button keeps it checked and says nothing.
    icons->click();
    EXPECT_TRUE(icons->isChecked());
    EXPECT_EQ(toggled.count(), 0);

    list->click();
    EXPECT_TRUE(list->isChecked());
    EXPECT_FALSE(icons->isChecked());
    transfers->click();
    EXPECT_TRUE(transfers->isChecked());
    EXPECT_FALSE(list->isChecked());
    transfers->click();
    EXPECT_TRUE(transfers->isChecked());
    // Three clicks followed the first one, but the second click on transfers changed nothing, so
    // two signals remain.
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled[0][0].value<camera_files_toolbar_view_mode_t>(), CAMERA_FILES_TOOLBAR_VIEW_MODE_LIST);
    EXPECT_EQ(toggled[1][0].value<camera_files_toolbar_view_mode_t>(), CAMERA_FILES_TOOLBAR_VIEW_MODE_TRANSFERS);

    // setViewMode tells the caller whether the view changed.
    toggled.clear();
    EXPECT_FALSE(bar.setViewMode(CAMERA_FILES_TOOLBAR_VIEW_MODE_TRANSFERS));
    // NONE is refused as well: the transfers view stays and nothing is emitted.
    EXPECT_FALSE(bar.setViewMode(CAMERA_FILES_TOOLBAR_VIEW_MODE_NONE));
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_TRUE(bar.setViewMode(CAMERA_FILES_TOOLBAR_VIEW_MODE_ICONS));
    EXPECT_TRUE(icons->isChecked());
    EXPECT_FALSE(transfers->isChecked());
    EXPECT_EQ(toggled.count(), 1);

    QSignalSpy back(&bar, &CameraFilesToolbar::navigateBackClicked);
    // The flags are back, forward and enclosing folder, in that order.
    bar.updateButtonStatuses(true, false, true);
    button(bar, "goBackButton")->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_FALSE(button(bar, "goForwardButton")->isEnabled());
    EXPECT_TRUE(button(bar, "gotoEnclosingFolderButton")->isEnabled());
}
