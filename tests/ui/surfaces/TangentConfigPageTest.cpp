// The Tangent page offscreen, driven as the user does: choosing actions, copying them to all pages,
// adding and deleting pages, and applying, which writes the preferences file and refreshes the panel.
#include "ui/surfaces/TangentConfigPage.h"

#include "prefs/PreferencesTestSupport.h"
#include "prefs/TangentSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/tangent_panel/PanelNode.h"
#include "surfaces/tangent_panel/TangentDevice.h"
#include "surfaces/tangent_panel/TangentOSDevice.h"
#include "ui/surfaces/TangentControlLine.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

using H = PLXActionEventHandler;
using ZarnUiDevice::TangentConfigPage;

class TangentConfigPageTest : public PreferencesTest
{
protected:
    TangentConfigPageTest() { H::Instance(); }

    // Loads the preferences before handing the page out, so a test that wants another page count
    // has to write it before this call. Without a device there is no panel for apply to refresh.
    std::unique_ptr<TangentConfigPage> openPage(ZarnUiDevice::TangentDevice* device = nullptr)
    {
        auto page = std::make_unique<TangentConfigPage>(device);
        page->loadPreferences(m_preferences);
        return page;
    }
    // An unknown control name yields a null pointer, as value() falls back to a
    // default-constructed entry, so a misspelt name fails at the first use unless it is checked.
    static ZarnUiDevice::TangentControlLine* row(TangentConfigPage& page, char const* control)
    {
        return page.ui()->lines.value(control);
    }
    static QString label(TangentConfigPage& page) { return page.ui()->pageLabel->text(); }
    // Enabled states in the order previous, next, remove, compared as one value: {false, true,
    // true} is the first of several pages, {true, false, true} the last of several.
    struct Buttons
    {
        bool previous;
        bool next;
        bool remove;
        bool operator==(Buttons const&) const = default;
    };
    static Buttons buttons(TangentConfigPage& page)
    {
        auto const* const ui = page.ui();
        return {ui->previousButton->isEnabled(), ui->nextButton->isEnabled(), ui->deleteButton->isEnabled()};
    }

    ZarnTovaPreferences m_preferences;
};

TEST_F(TangentConfigPageTest, AnEncoderTakesItsPushButtonAlong)
{
    auto const page = openPage();
    EXPECT_EQ(label(*page), QStringLiteral("Page 1 of 4"));
    page->ui()->nextButton->click();
    EXPECT_EQ(label(*page), QStringLiteral("Page 2 of 4"));
    auto* const encoder = row(*page, "Display1_Encoder_A");
    ASSERT_NE(encoder, nullptr);

    // The choice lands on the shown page, index 1 behind the label "Page 2", and the control with
    // the suffix _Button gets the matching reset: Tint brings Tint_Reset.
    encoder->setCurrentAction(H::PLXActionEvent_Color_Tint);
    EXPECT_EQ(page->page(1).value("Display1_Encoder_A"), H::PLXActionEvent_Color_Tint);
    EXPECT_EQ(page->page(1).value("Display1_Encoder_A_Button"), H::PLXActionEvent_Color_Tint_Reset);
    encoder->setCurrentAction(H::PLXActionEvent_Color_Kelvin);
    EXPECT_EQ(page->page(1).value("Display1_Encoder_A_Button"), H::PLXActionEvent_Color_Kelvin_Reset);
    EXPECT_EQ(encoder->getSensitivity(), 1.0f); // the stored sensitivity of Kelvin
    // Jog brings no reset, so the button goes to 0 instead of keeping the Kelvin reset. Page 0
    // still has its loaded Contrast reset, which shows that the pairing stays within the shown
    // page.
    encoder->setCurrentAction(H::PLXActionEvent_Player_Jog);
    EXPECT_EQ(page->page(1).value("Display1_Encoder_A_Button"), 0);
    EXPECT_EQ(page->page(0).value("Display1_Encoder_A_Button"), H::PLXActionEvent_Color_Contrast_Reset);

    // A button row has no partner to set.
    row(*page, "Display1_A")->setCurrentAction(H::PLXActionEvent_Player_Mark);
    EXPECT_EQ(page->page(1).value("Display1_A"), H::PLXActionEvent_Player_Mark);
}

TEST_F(TangentConfigPageTest, SettingOrClearingAllPagesCopiesTheActionToEveryPage)
{
    auto const page = openPage();
    auto* const ball = row(*page, "Ball0_X");
    EXPECT_EQ(buttons(*page), (Buttons{false, true, true}));
    ball->setCurrentAction(H::PLXActionEvent_CDL_SlopeXChanged);
    EXPECT_FALSE(ball->getAllPages());
    ball->setAllPages(true);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(page->page(index).value("Ball0_X"), H::PLXActionEvent_CDL_SlopeXChanged) << index;
    EXPECT_EQ(page->currentPage(), 0);
    EXPECT_EQ(buttons(*page), (Buttons{false, true, true}));

    auto* const knob = row(*page, "Display2_Encoder_B");
    knob->setAllPages(true); // Green differs across pages: copied
    // Choosing with the flag set and then clearing it must leave Detail and its button reset on
    // all four pages; clearing does not bring back what the pages held before.
    knob->setCurrentAction(H::PLXActionEvent_Color_Detail);
    knob->setAllPages(false);
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(page->page(index).value("Display2_Encoder_B"), H::PLXActionEvent_Color_Detail) << index;
        EXPECT_EQ(page->page(index).value("Display2_Encoder_B_Button"), H::PLXActionEvent_Color_Detail_Reset);
    }
}

TEST_F(TangentConfigPageTest, PagesAreAddedAsCopiesAndDeletedInPlace)
{
    write({{"external_ui/tangent_wave/page_count", 3}});
    auto const page = openPage();
    page->setCurrentPage(1);
    row(*page, "F1")->setCurrentAction(H::PLXActionEvent_Player_Loop);
    page->ui()->addButton->click();
    EXPECT_EQ(label(*page), QStringLiteral("Page 4 of 4"));
    EXPECT_EQ(page->page(3), page->page(1));
    EXPECT_EQ(buttons(*page), (Buttons{true, false, true}));

    page->ui()->deleteButton->click(); // the last: the new last is shown
    EXPECT_EQ(label(*page), QStringLiteral("Page 3 of 3"));
    page->setCurrentPage(1);
    // A copy taken by value before the deletion, since index 2 is gone afterwards; its content
    // must turn up at index 1, which stays the shown page.
    auto const third = page->page(2);
    page->ui()->deleteButton->click(); // page 2 of 3: the former page 3 moves up
    EXPECT_EQ(label(*page), QStringLiteral("Page 2 of 2"));
    EXPECT_EQ(page->page(1), third);
    EXPECT_EQ(buttons(*page), (Buttons{true, false, true}));

    // Deleting the last of two falls back to the first. A single page cannot be deleted with the
    // button, and with no second page to differ from, the rows count as set on all pages.
    page->ui()->deleteButton->click();
    EXPECT_EQ(label(*page), QStringLiteral("Page 1 of 1"));
    EXPECT_EQ(buttons(*page), (Buttons{false, false, false}));
    for (auto* line : page->ui()->lines)
        EXPECT_TRUE(line->getAllPages()) << line->controlName().constData();
}

TEST_F(TangentConfigPageTest, WithoutPagesTheRowsAreDisabledAndAddPageStartsFromTheFactoryPage)
{
    write({{"external_ui/tangent_wave/page_count", 0}});
    auto const page = openPage();
    EXPECT_EQ(page->pageCount(), 0);
    auto* const knob = row(*page, "Display0_Encoder_A");
    EXPECT_FALSE(page->findChild<QComboBox*>()->isEnabled());
    knob->setAllPages(true); // no page to write to
    page->ui()->deleteButton->click();
    EXPECT_EQ(page->pageCount(), 0);

    // There is no shown page to copy, so Add takes the factory assignments and refreshes the
    // existing row widgets; knob is still the pointer fetched while there were no pages.
    page->ui()->addButton->click();
    ASSERT_EQ(page->pageCount(), 1);
    EXPECT_EQ(label(*page), QStringLiteral("Page 1 of 1"));
    EXPECT_TRUE(page->findChild<QComboBox*>()->isEnabled());
    EXPECT_EQ(page->page(0).value("Display0_Encoder_A"), H::PLXActionEvent_Color_Quarn);
    EXPECT_EQ(page->page(0).value("Ball0_X"), H::PLXActionEvent_LGG_LiftXChanged);
    EXPECT_EQ(knob->getActionId(), H::PLXActionEvent_Color_Quarn);
}

TEST_F(TangentConfigPageTest, ApplyWritesTheFileAndRefreshesThePanelOnlyWhileSurfacesAreEnabled)
{
    // Declared before the device and the page because locals are destroyed in reverse order: the
    // page is given the device, and the device's callback refers to the node.
    PanelNode node;
    ZarnUiDevice::TangentDevice device(1, [&node](ZarnUiDevice::UserInterfaceDevice* served) {
        auto writer = std::make_shared<ZarnUiDevice::LinuxTangentOSDevice>(served);
        writer->attach(node.takeHost());
        return writer;
    });
    auto const page = openPage(&device);
    // Add appends a fifth page and shows it, so the choice below belongs to index 4, and its
    // stored key says page4 while page_count says 5.
    page->ui()->addButton->click();
    auto* const knob = row(*page, "Display0_Encoder_C");
    knob->setCurrentAction(H::PLXActionEvent_Color_Tint);
    page->onSensitivityChanged(knob); // as a slider move reports it
    // Takes the reports sent so far, so the checks below see just what apply causes.
    node.displayReports();

    page->apply(m_preferences);
    EXPECT_EQ(stored("external_ui/tangent_wave/page_count").toInt(), 5);
    EXPECT_EQ(stored("external_ui/tangent_wave/page4/Display0_Encoder_C").toInt(),
              H::PLXActionEvent_Color_Tint);
    // The sensitivity is stored under the action's name, not the control's.
    EXPECT_EQ(stored("external_ui/tangent_wave/sensitivity/PLXActionEvent_Color_Tint").toInt(), 100);
    EXPECT_EQ(m_preferences.getTangentSettngs()->numberOfConfiguredPages(), 5u);
    EXPECT_EQ(device.pageCount(), 4);
    EXPECT_TRUE(node.displayReports().empty());

    // With the switch on, the same call also reaches the device, which goes from 4 to 5 pages and
    // sends new display reports; before, the file and the preferences object changed but the panel
    // did not.
    write({{ZarnUiDevice::ExternalDevicesEnabledConfigKey, true}});
    page->apply(m_preferences);
    EXPECT_EQ(device.pageCount(), 5);
    EXPECT_EQ(node.displayReports().size(), 15u);
}

} // namespace
