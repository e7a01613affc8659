// The EuCon page offscreen, driven as the user does: choosing actions, copying them to all pages, adding
// and deleting pages, a store without pages, and applying with the surfaces switch off and on.
#include "ui/surfaces/EuConfigPage.h"

#include "prefs/ZarnTovaPreferences.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/eucon/EuConFixture.h"
#include "ui/surfaces/EuControlLine.h"

#include <QLabel>
#include <QPushButton>

namespace {

using ZarnUiDevice::EuConfigPage;

class EuConfigPageTest : public EuConFixture
{
protected:
    // Opens a page the way the tests need it, with its assignments already read from the store.
    // Anything a test writes to the store must therefore be written before this call. The device
    // is optional and stays with the caller, who has to keep it alive as long as the page.
    std::unique_ptr<EuConfigPage> openPage(ZarnUiDevice::EuConDevice* device = nullptr)
    {
        auto page = std::make_unique<EuConfigPage>(device);
        page->loadPreferences(m_preferences);
        return page;
    }
    static QString label(EuConfigPage& page) { return page.ui()->pageLabel->text(); }
    struct Buttons
    {
        bool previous;
        bool next;
        bool remove;
        // Lets one EXPECT_EQ compare the three states at once; the values in braces follow the
        // order previous, next, remove.
        bool operator==(Buttons const&) const = default;
    };
    static Buttons buttons(EuConfigPage& page)
    {
        auto const* const ui = page.ui();
        return {ui->previousButton->isEnabled(), ui->nextButton->isEnabled(), ui->deleteButton->isEnabled()};
    }

    ZarnTovaPreferences m_preferences;
};

TEST_F(EuConfigPageTest, TheFactoryPagesAreShownAndAKnobTakesItsResetAlong)
{
    // Without loadPreferences() there are no pages, so there is nothing to turn to, delete or
    // name.
    EuConfigPage fresh(nullptr);
    EXPECT_EQ(buttons(fresh), (Buttons{false, false, false}));
    EXPECT_TRUE(label(fresh).isEmpty());

    auto const page = openPage();
    EXPECT_EQ(label(*page), QStringLiteral("Page 1 of 4"));
    // On the first of four pages there is no way back, but there is a next page, and deleting is
    // allowed.
    EXPECT_EQ(buttons(*page), (Buttons{false, true, true}));
    int const knobs[] = {H::PLXActionEvent_Color_Quarn,      H::PLXActionEvent_Color_Shadow,
                         H::PLXActionEvent_Color_Saturation, H::PLXActionEvent_Color_Contrast,
                         H::PLXActionEvent_Color_Brightness, H::PLXActionEvent_Color_Exposure};
    for (int knob = 0; knob < 6; ++knob)
        EXPECT_EQ(page->ui()->knobLines.value(knob)->getActionId(), knobs[knob]) << knob;
    EXPECT_TRUE(page->ui()->buttonLines.value(ZarnUiDevice::PageLeft)->getAllPages());
    EXPECT_FALSE(page->ui()->buttonLines.value(ZarnUiDevice::R1)->getAllPages());
    EXPECT_EQ(page->ui()->buttonLines.size(), 26);
    EXPECT_EQ(page->ui()->ballYLines.size(), 3);

    auto* const knob = page->ui()->knobLines.value(0);
    // Choosing an action for a knob also stores the matching reset for the key of the same knob:
    // Kelvin brings Kelvin Reset.
    knob->setCurrentAction(H::PLXActionEvent_Color_Kelvin);
    EXPECT_EQ(page->knobs()[0].value(0), H::PLXActionEvent_Color_Kelvin);
    EXPECT_EQ(page->knobKeys()[0].value(0), H::PLXActionEvent_Color_Kelvin_Reset);
    knob->setCurrentAction(H::PLXActionEvent_Curve_Highlights_X); // no reset partner
    // An action without a reset leaves the key as it was, so the reset of the previous choice
    // remains.
    EXPECT_EQ(page->knobKeys()[0].value(0), H::PLXActionEvent_Color_Kelvin_Reset);
    knob->setSensitivity(250.0f);
    // setSensitivity() sends no signal, so the handler is called directly.
    page->onSensitivityChanged(knob); // as a slider move reports it
    // Sensitivities are stored by action and not by knob, so the value belongs to whatever the
    // knob is assigned to at that moment.
    EXPECT_EQ(page->sensitivities().value(H::PLXActionEvent_Curve_Highlights_X), 250);
}

TEST_F(EuConfigPageTest, AllPagesCopiesTheRowWhetherSetOrCleared)
{
    auto const page = openPage();
    auto* const ball = page->ui()->ballXLines.value(1);
    ball->setCurrentAction(H::PLXActionEvent_LGG_GainXChanged);
    // Switching the box on copies the row's current action to the four pages at once, while page 1
    // stays on show.
    ball->setAllPages(true);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(page->ballX()[p].value(1), H::PLXActionEvent_LGG_GainXChanged) << p;
    EXPECT_EQ(label(*page), QStringLiteral("Page 1 of 4"));

    ball->setCurrentAction(H::PLXActionEvent_Curve_Darks_X);
    // Clearing the box copies too: it is the change of the box that triggers the copy, not its new
    // state. The action must be chosen before the box is changed.
    ball->setAllPages(false);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(page->ballX()[p].value(1), H::PLXActionEvent_Curve_Darks_X) << p;

    auto* const wheel = page->ui()->wheelLines.value(2);
    wheel->setAllPages(true);
    // An action chosen while the box is already set goes to the shown page alone, so page 2 still
    // has its gain bias below.
    wheel->setCurrentAction(H::PLXActionEvent_CDL_SlopeBiasChanged); // on page 1 only
    page->ui()->nextButton->click();
    EXPECT_TRUE(wheel->getAllPages()); // never cleared by showing a page
    EXPECT_EQ(page->wheels()[1].value(2), H::PLXActionEvent_LGG_GainBiasChanged);
}

TEST_F(EuConfigPageTest, AddingCopiesTheShownPageAndDeletingShowsTheNext)
{
    auto const page = openPage();
    // Page numbers count from 0 in the code and from 1 in the label, so this shows "Page 2".
    page->setCurrentPage(1);
    page->ui()->addButton->click();
    // The copy is appended at the end and shown at once: index 4, page 5 of 5.
    EXPECT_EQ(label(*page), QStringLiteral("Page 5 of 5"));
    EXPECT_EQ(buttons(*page), (Buttons{true, false, true}));
    EXPECT_EQ(page->knobs()[4], page->knobs()[1]);
    EXPECT_EQ(page->knobKeys()[4], page->knobKeys()[1]);
    EXPECT_EQ(page->ballY()[4], page->ballY()[1]);
    EXPECT_EQ(page->buttons()[4], page->buttons()[1]);

    page->ui()->deleteButton->click(); // the last: the new last is shown
    // Deleting the last page shows the one before it, so two deletions lead from page 5 of 5 to
    // page 3 of 3.
    page->ui()->deleteButton->click();
    EXPECT_EQ(label(*page), QStringLiteral("Page 3 of 3"));
    // A copy, taken before the deletion: removing index 1 moves the third page down to that index,
    // where it is compared.
    auto const third = page->knobs()[2];
    page->setCurrentPage(1);
    page->ui()->deleteButton->click();
    EXPECT_EQ(label(*page), QStringLiteral("Page 2 of 2"));
    EXPECT_EQ(page->knobs()[1], third);
    EXPECT_EQ(buttons(*page), (Buttons{true, false, true}));
    // One page is left and the delete button goes off, so the user can't delete the last one.
    page->ui()->deleteButton->click();
    EXPECT_EQ(buttons(*page), (Buttons{false, false, false}));
}

TEST_F(EuConfigPageTest, WithoutPagesTheRowsAreOffAndAddingGivesTheFirstFactoryPage)
{
    // Has to precede openPage(), which reads the store.
    write({{"external_ui/euphonix/mc_color/page_count", 0}});
    auto const page = openPage();
    EXPECT_EQ(page->pageCount(), 0);
    auto* const knob = page->ui()->knobLines.value(0);
    EXPECT_FALSE(page->findChildren<QWidget*>().isEmpty());
    // With no pages, changing a row and clicking through the pages must neither create a page nor
    // reach into the empty lists.
    knob->setAllPages(true);
    page->ui()->nextButton->click();
    page->ui()->previousButton->click();
    EXPECT_EQ(page->pageCount(), 0);
    EXPECT_TRUE(page->knobs().isEmpty());

    // There is no shown page to copy, so the first factory page is used, and the rows are filled
    // from it.
    page->ui()->addButton->click();
    EXPECT_EQ(label(*page), QStringLiteral("Page 1 of 1"));
    EXPECT_EQ(page->knobs()[0].value(0), H::PLXActionEvent_Color_Quarn);
    EXPECT_EQ(page->buttons()[0].value(ZarnUiDevice::Play), H::PLXActionEvent_Player_Play);
    EXPECT_EQ(knob->getActionId(), H::PLXActionEvent_Color_Quarn);
}

TEST_F(EuConfigPageTest, ApplyWritesTheStoreAndReloadsTheDeviceOnlyWhileSurfacesAreEnabled)
{
    // Declared before the page so that it outlives the page that was given its address.
    ZarnUiDevice::EuConDevice device(2);
    auto const page = openPage(&device);
    page->ui()->addButton->click();
    page->apply(m_preferences);
    // The store receives the five pages even while the switch is off, but the device keeps the
    // four it had.
    EXPECT_EQ(stored("external_ui/euphonix/mc_color/page_count").toInt(), 5);
    EXPECT_EQ(device.pageCount(), 4u);

    // Once the switch is on, applying the same five pages again also reloads the device.
    write({{ZarnUiDevice::ExternalDevicesEnabledConfigKey, true}});
    page->apply(m_preferences);
    EXPECT_EQ(device.pageCount(), 5u);
}

} // namespace
