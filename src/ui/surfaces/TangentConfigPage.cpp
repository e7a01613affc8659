/*
 * Lays out one row per panel control and edits the assignments on a working copy of the Tangent
 * settings. loadPreferences fills the copy, the rows' signals change it through assign and
 * onSensitivityChanged, and apply stores it. Each page maps control names to action ids, with 0
 * for no action, while sensitivities are keyed by action name and so shared by all pages. After a
 * page is switched, added or deleted, updateControls runs before updateButtonStates, so that rows,
 * label and buttons match the copy.
 */
#include "ui/surfaces/TangentConfigPage.h"

#include "core/TovaSettings.h"
#include "prefs/TangentSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/TangentControlNames.h"
#include "ui/surfaces/TangentControlLine.h"
#include "surfaces/tangent_panel/TangentDevice.h"
#include "ui/surfaces/UnusedActionListModel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ZarnUiDevice {

namespace {

using H = PLXActionEventHandler;
using PageMap = TangentSettings::PageMap;

// Action ids double as Qt event types, hence the cast; the UTF-8 name is the key into
// sensitivities.
QByteArray actionName(int id)
{
    return H::GetActionEventNameFromID(QEvent::Type(id)).toUtf8();
}

} // namespace

// The working copy and the place in it. currentPage counts from 0, and pageCount repeats
// pages.size(), so code that adds or removes a page must set it again. encoderButtons leads from
// an encoder's control name to that of its push button, and resetActions from an action id to the
// id that button gets.
struct TangentConfigPage::PrivateImpl
{
    int currentPage = 0;
    int pageCount = 0;
    QList<PageMap> pages;
    QMap<QByteArray, int> sensitivities;
    QMap<QByteArray, QByteArray> encoderButtons;
    QMap<int, int> resetActions;

    bool hasPage() const { return currentPage >= 0 && currentPage < pages.size(); }
};

// ---- Ui ----

TangentConfigPageUi::TangentConfigPageUi() : actionModel(new InputPreferencesUi::UnusedActionListModel(this)) {}

// Rows report to the page with themselves as the argument, so receiverPage must be set before the
// first call. The first row with a given control name is kept in lines; a later one would be shown
// and connected but not refreshed by updateControls.
void TangentConfigPageUi::addLine(TangentControlLine* line, QGridLayout* grid, int row)
{
    connect(line, &TangentControlLine::assignmentChanged, receiverPage, &TangentConfigPage::onAssignmentChanged);
    connect(line, &TangentControlLine::sensitivityChanged, receiverPage, &TangentConfigPage::onSensitivityChanged);
    connect(line, &TangentControlLine::allPagesChanged, receiverPage, &TangentConfigPage::onAllPagesChanged);
    line->addToLayout(grid, row);
    if (!lines.contains(line->controlName()))
        lines.insert(line->controlName(), line);
}

void TangentConfigPageUi::addAnalogLine(QGridLayout* grid, QString const& text, int row, QByteArray const& control)
{
    addLine(new TangentAnalogLine(text, control, actionModel, this), grid, row);
}

void TangentConfigPageUi::addButtonLine(QGridLayout* grid, QString const& text, int row, QByteArray const& control)
{
    addLine(new TangentButtonLine(text, control, actionModel, this), grid, row);
}

void TangentConfigPageUi::initUi(TangentConfigPage* page)
{
    receiverPage = page;
    auto* const layout = new QVBoxLayout(page);
    auto* const navigation = new QHBoxLayout;
    previousButton = TovaWidgetFactory::newPushButton(tr("Previous Page"));
    pageLabel = TovaWidgetFactory::newLabel(QString());
    nextButton = TovaWidgetFactory::newPushButton(tr("Next Page"));
    addButton = TovaWidgetFactory::newPushButton(tr("Add Page"));
    deleteButton = TovaWidgetFactory::newPushButton(tr("Delete Current Page"));
    navigation->addWidget(previousButton);
    navigation->addWidget(pageLabel);
    navigation->addWidget(nextButton);
    navigation->addSpacing(25);
    navigation->addWidget(addButton);
    navigation->addWidget(deleteButton);
    layout->addLayout(navigation);

    // Units 0 to 2 give control names such as Display0_Encoder_A and Ball0_DOT. Rows start at 2,
    // and the extra ALT row makes the first column end at row 13 where the other two end at 12.
    for (int unit = 0; unit < 3; ++unit) {
        auto* const grid = new QGridLayout;
        addHeader(tr("Column %1").arg(unit + 1), grid);
        QByteArray const display = "Display" + QByteArray::number(unit);
        QByteArray const ball = "Ball" + QByteArray::number(unit);
        int row = 2;
        addAnalogLine(grid, tr("Knob 1"), row++, display + "_Encoder_A");
        addAnalogLine(grid, tr("Knob 2"), row++, display + "_Encoder_B");
        addAnalogLine(grid, tr("Knob 3"), row++, display + "_Encoder_C");
        addButtonLine(grid, tr("Button 1"), row++, display + "_A");
        addButtonLine(grid, tr("Button 2"), row++, display + "_B");
        addButtonLine(grid, tr("Button 3"), row++, display + "_C");
        if (unit == 0)
            addButtonLine(grid, tr("ALT Button"), row++, Tangent::ALT);
        addButtonLine(grid, tr("\"O\" Button"), row++, ball + "_O");
        addButtonLine(grid, tr("\"Dot\" Button"), row++, ball + "_DOT");
        addAnalogLine(grid, tr("Dial"), row++, ball + "_Dial");
        addAnalogLine(grid, tr("Ball X"), row++, ball + "_X");
        addAnalogLine(grid, tr("Ball Y"), row++, ball + "_Y");
        // The grid joins the page's layout once it is filled, and Qt then makes the page the
        // parent of the widgets in it.
        layout->addLayout(grid);
    }

    auto* const grid = new QGridLayout;
    addHeader(tr("Column 4"), grid);
    addButtonLine(grid, tr("Up"), 2, Tangent::UP);
    addButtonLine(grid, tr("Down"), 3, Tangent::DOWN);
    for (int key = 1; key <= 9; ++key)
        addButtonLine(grid, tr("F%1").arg(key), 3 + key, "F" + QByteArray::number(key));
    addAnalogLine(grid, tr("Dial"), 13, Tangent::Playback_Dial);
    addButtonLine(grid, tr("Skip Back"), 14, Tangent::PREV);
    addButtonLine(grid, tr("Skip Forward"), 15, Tangent::NEXT);
    addButtonLine(grid, tr("Play Reverse"), 16, Tangent::PLAY_REV);
    addButtonLine(grid, tr("Stop"), 17, Tangent::STOP);
    addButtonLine(grid, tr("Play"), 18, Tangent::PLAY);
    layout->addLayout(grid);
}

// ---- page ----

TangentConfigPage::TangentConfigPage(TangentDevice* device, QWidget* parent)
    : DeviceConfigPage(parent), m_device(device), m_ui(std::make_unique<TangentConfigPageUi>()),
      d(std::make_unique<PrivateImpl>())
{
    m_ui->initUi(this);
    loadAssociations();
    updateButtonStates();
    connect(m_ui->nextButton, &QPushButton::clicked, this, &TangentConfigPage::onNextPageClicked);
    connect(m_ui->previousButton, &QPushButton::clicked, this, &TangentConfigPage::onPreviousPageClicked);
    connect(m_ui->addButton, &QPushButton::clicked, this, &TangentConfigPage::onAddPageClicked);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &TangentConfigPage::onDeletePageClicked);
}

TangentConfigPage::~TangentConfigPage()
{
    // The rows go before the widgets they drive, so no row reacts to its widgets being destroyed.
    for (TangentControlLine* line : m_ui->lines)
        line->blockSignals(true);
    // Reset by hand because d is declared after m_ui and would otherwise be destroyed first; this
    // way the rows go while the working copy still exists.
    m_ui.reset();
}

int TangentConfigPage::currentPage() const
{
    return d->currentPage;
}

int TangentConfigPage::pageCount() const
{
    return d->pageCount;
}

QMap<QByteArray, int> TangentConfigPage::page(int index) const
{
    return index >= 0 && index < d->pages.size() ? d->pages.at(index) : PageMap();
}

QMap<QByteArray, int> TangentConfigPage::sensitivities() const
{
    return d->sensitivities;
}

// Pairs the nine display encoders with their push buttons, for example Display0_Encoder_A with
// Display0_Encoder_A_Button, so that assign can set both together.
void TangentConfigPage::loadAssociations()
{
    H::Instance();
    for (char const* display : {"Display0", "Display1", "Display2"}) {
        for (char const* encoder : {"_Encoder_A", "_Encoder_B", "_Encoder_C"}) {
            QByteArray const name = QByteArray(display) + encoder;
            d->encoderButtons.insert(name, name + "_Button");
        }
    }
    d->resetActions = colourResetActions();
}

void TangentConfigPage::loadPreferences(ZarnTovaPreferences const& preferences)
{
    // The settings object is refreshed from the store first, so the copy starts from the stored
    // values and drops edits not yet applied.
    auto const settings = preferences.getTangentSettngs();
    {
        TovaSettings store;
        settings->loadSettings(store);
    }
    d->pages = settings->getConfiguration();
    d->pageCount = d->pages.size();
    d->sensitivities = settings->sensitivityMap();
    updateControls();
    updateButtonStates();
}

// Saves the copy before the device is asked to update its mapping. That last step is skipped
// without a device or when external devices are disabled, which is also the default for an absent
// key.
void TangentConfigPage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getTangentSettngs();
    TovaSettings store;
    settings->setConfiguration(d->pages);
    settings->setSensitivityMap(d->sensitivities);
    settings->saveSettings(store);
    store.sync();
    if (m_device && store.value(QLatin1String(ExternalDevicesEnabledConfigKey), false).toBool())
        m_device->updateMapping();
}

void TangentConfigPage::updatePageNumber()
{
    m_ui->pageLabel->setText(QStringLiteral("Page %1 of %2").arg(d->currentPage + 1).arg(d->pageCount));
}

void TangentConfigPage::updateControls()
{
    updatePageNumber();
    bool const hasPage = d->hasPage();
    for (TangentControlLine* line : m_ui->lines)
        line->setEnabled(hasPage);
    if (!hasPage)
        return; // nothing to show, and no page to write to
    for (TangentControlLine* line : m_ui->lines) {
        PageMap& page = d->pages[d->currentPage];
        // Showing a page also completes it: a control without an entry gets 0, the empty choice,
        // in the working copy, which apply then saves.
        if (!page.contains(line->controlName()))
            page.insert(line->controlName(), 0);
        int const action = page.value(line->controlName());
        line->setCurrentAction(action);
        QByteArray const name = actionName(action);
        if (d->sensitivities.contains(name))
            line->setSensitivity(float(d->sensitivities.value(name)));
        if (sameActionAllPages(line->controlName()))
            line->setAllPages(true);
    }
}

void TangentConfigPage::updateButtonStates()
{
    m_ui->previousButton->setEnabled(d->currentPage != 0);
    // Next is off on the last page: with 3 pages at index 2, 3 equals 2 + 1. Delete needs a second
    // page, so the button cannot empty the list.
    m_ui->nextButton->setEnabled(d->pageCount != d->currentPage + 1);
    m_ui->deleteButton->setEnabled(d->pageCount > 1);
    m_ui->addButton->setEnabled(true);
}

// Writes the row's chosen action into the page at currentPage. Nothing is written when there is no
// such page or when the row reports a negative id.
void TangentConfigPage::assign(TangentControlLine* line)
{
    if (!d->hasPage())
        return;
    int const action = line->getActionId();
    if (action < 0)
        return;
    PageMap& page = d->pages[d->currentPage];
    page[line->controlName()] = action;
    // An encoder's push button follows the encoder: it gets the reset action paired with the new
    // action, or 0 when there is none, so no earlier pairing is left behind.
    auto const button = d->encoderButtons.constFind(line->controlName());
    if (button != d->encoderButtons.cend())
        page[button.value()] = d->resetActions.value(action, 0);
    QByteArray const name = actionName(action);
    if (d->sensitivities.contains(name))
        line->setSensitivity(float(d->sensitivities.value(name)));
}

void TangentConfigPage::onAssignmentChanged(TangentControlLine* line)
{
    assign(line);
    updateButtonStates();
}

void TangentConfigPage::onSensitivityChanged(TangentControlLine* line)
{
    int const action = line->getActionId();
    if (action < 0)
        return;
    // Stored under the action's name, so it applies to this action on every control and page. The
    // cast drops the fraction: 250.7 is kept as 250.
    d->sensitivities[actionName(action)] = int(line->getSensitivity());
}

// Runs assign once per page by moving currentPage along, since assign writes to the current page;
// the shown page is put back afterwards.
void TangentConfigPage::onAllPagesChanged(TangentControlLine* line)
{
    int const shown = d->currentPage;
    for (int page = 0; page < d->pageCount; ++page) {
        d->currentPage = page;
        assign(line);
    }
    d->currentPage = shown;
    updateButtonStates();
}

void TangentConfigPage::setCurrentPage(int page)
{
    if (page >= 0 && page < d->pageCount) {
        d->currentPage = page;
        updateControls();
    }
    updateButtonStates();
}

void TangentConfigPage::onNextPageClicked()
{
    if (d->currentPage + 1 < d->pageCount) {
        ++d->currentPage;
        updateControls();
    }
    updateButtonStates();
}

void TangentConfigPage::onPreviousPageClicked()
{
    if (d->currentPage > 0) {
        --d->currentPage;
        updateControls();
    }
    updateButtonStates();
}

void TangentConfigPage::onAddPageClicked()
{
    // With no page to copy, the factory assignment of the first page.
    d->pages.append(d->hasPage() ? d->pages.at(d->currentPage) : TangentSettings::factoryPage(0));
    // The count is renewed first because the new index derives from it: a fourth page gets index 3
    // and becomes the shown one.
    d->pageCount = d->pages.size();
    d->currentPage = d->pageCount - 1;
    updateControls();
    updateButtonStates();
}

void TangentConfigPage::onDeletePageClicked()
{
    if (!d->hasPage())
        return;
    d->pages.removeAt(d->currentPage);
    d->pageCount = d->pages.size();
    // After a removal the same index shows the page that followed. Deleting the last of 3 pages
    // leaves index 2 with a count of 2, so it steps back to 1.
    if (d->currentPage >= d->pageCount)
        d->currentPage = std::max(0, d->pageCount - 1);
    updateControls();
    updateButtonStates();
}

// This query also writes: a page without the control gets 0, so a missing entry counts as no
// action. It stops at the first difference; actions 5, 5, 0 give false on the third page. Fewer
// than two pages always agree.
bool TangentConfigPage::sameActionAllPages(QByteArray const& control)
{
    if (d->pages.size() < 2)
        return true;
    int const first = d->pages[0].value(control, 0);
    d->pages[0].insert(control, first);
    for (PageMap& page : d->pages) {
        if (!page.contains(control))
            page.insert(control, 0);
        if (page.value(control) != first)
            return false;
    }
    return true;
}

} // namespace ZarnUiDevice
