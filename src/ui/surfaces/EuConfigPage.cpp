/*
 * Edits an in-memory copy of the surface's assignments, page by page, and writes it to the
 * settings only on apply. loadPreferences fills six parallel page lists and a sensitivity map, and
 * updateControls shows the current page through the rows. A row's signal comes back to a handler
 * that stores the row's action in the current page. Handlers know the page only from currentPage,
 * so it has to be set before the rows are refilled. Adding or deleting a page changes all six
 * lists and then recounts.
 */
#include "ui/surfaces/EuConfigPage.h"

#include "core/TovaSettings.h"
#include "prefs/EuSettings.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/eucon/EuConDevice.h"
#include "ui/surfaces/EuControlLine.h"
#include "ui/surfaces/UnusedActionListModel.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace ZarnUiDevice {

namespace {

// Indexed by control number minus 5: control 5 is "R1", control 22 is "Play" and control 30 is
// "PG4". The 26 entries must stay in step with the button loop in initUi.
char const* const switchLabels[] = {
    "R1", "R2", "R3", "R4", "R5", "R6", "Nav", "Left Shift", "Right Shift", "Page Left", "Page Right",
    "Bank 1", "Bank 2", "Skip Backward", "Skip Forward", "Play Reverse", "Stop", "Play",
    "CG1", "PG1", "CG2", "PG2", "CG3", "PG3", "CG4", "PG4",
};

} // namespace

// Each list holds one map per page, from control number to action id. The lists are separate
// because the numbers overlap: knob 5 and button 5 are different controls, and both trackball axes
// and the wheels count from 0. Sensitivities belong to an action id, not to a control or a page.
struct EuConfigPage::PrivateImpl
{
    // Zero-based, and 0 as well when there are no pages, so ask hasPage before indexing with it.
    int currentPage = 0;
    int pageCount = 0;
    Pages ballX, ballY, wheels, buttons, knobs, knobKeys;
    QMap<int, int> sensitivities;
    // Decides which action onKnobAssignmentChanged puts in knobKeys beside a knob's own action.
    QMap<int, int> resetActions;

    bool hasPage() const { return currentPage >= 0 && currentPage < pageCount; }
    // The button list sets the count for all six lists; call this after any change to the number
    // of pages.
    void syncCount() { pageCount = buttons.size(); }

    // Lets adding and deleting a page treat the lists alike. A list missing here would fall out of
    // step with the others.
    std::array<Pages*, 6> lists() { return {&ballX, &ballY, &wheels, &buttons, &knobs, &knobKeys}; }

    // True when the control has the same action on all pages, and trivially so with fewer than
    // two. A page without an entry counts as action 0 and has that entry written, which is why
    // pages is not const. With actions 7, 7, 9 the third page ends the scan; pages after a
    // mismatch are not filled in.
    static bool same(Pages& pages, int control)
    {
        if (pages.size() < 2)
            return true;
        int const first = pages[0].value(control, 0);
        for (auto& page : pages) {
            if (!page.contains(control))
                page.insert(control, 0);
            if (page.value(control) != first)
                return false;
        }
        return true;
    }
};

// ---- Ui ----

EuConfigPageUi::EuConfigPageUi() : actionModel(new InputPreferencesUi::UnusedActionListModel(this)) {}

namespace {

// Creates one row, connects it to the page's handlers and places it in the grid. The handlers come
// in as member pointers because each kind of control writes to its own page list. ui->receiverPage
// must already be set, as it is the receiver of the connections.
template <typename Line>
void addLine(EuConfigPageUi* ui, QMap<int, EuControlLine*>& lines, QGridLayout* grid, QString const& text, int row,
             int control, void (EuConfigPage::*assignment)(EuControlLine*),
             void (EuConfigPage::*allPages)(EuControlLine*), bool withSensitivity)
{
    auto* const line = new Line(control, text, ui->actionModel, ui);
    QObject::connect(line, &EuControlLine::assignmentChanged, ui->receiverPage, assignment);
    if (withSensitivity)
        QObject::connect(line, &EuControlLine::sensitivityChanged, ui->receiverPage, &EuConfigPage::onSensitivityChanged);
    QObject::connect(line, &EuControlLine::allPagesChanged, ui->receiverPage, allPages);
    line->addToLayout(grid, row);
    // Only rows in this map are refilled, enabled and silenced by the page; the first row made for
    // a control keeps the entry.
    if (!lines.contains(control))
        lines.insert(control, line);
}

} // namespace

void EuConfigPageUi::addKnobLine(QGridLayout* grid, QString const& text, int row, int control)
{
    addLine<EuKnobLine>(this, knobLines, grid, text, row, control, &EuConfigPage::onKnobAssignmentChanged,
                        &EuConfigPage::onKnobAllPagesChanged, true);
}

void EuConfigPageUi::addButtonLine(QGridLayout* grid, QString const& text, int row, int control)
{
    addLine<EuButtonLine>(this, buttonLines, grid, text, row, control, &EuConfigPage::onButtonAssignmentChanged,
                          &EuConfigPage::onButtonAllPagesChanged, false);
}

void EuConfigPageUi::addBallXLine(QGridLayout* grid, QString const& text, int row, int control)
{
    addLine<EuBallLine>(this, ballXLines, grid, text, row, control, &EuConfigPage::onBallXAssignmentChanged,
                        &EuConfigPage::onBallXAllPagesChanged, true);
}

void EuConfigPageUi::addBallYLine(QGridLayout* grid, QString const& text, int row, int control)
{
    addLine<EuBallLine>(this, ballYLines, grid, text, row, control, &EuConfigPage::onBallYAssignmentChanged,
                        &EuConfigPage::onBallYAllPagesChanged, true);
}

void EuConfigPageUi::addWheelLine(QGridLayout* grid, QString const& text, int row, int control)
{
    addLine<EuWheelLine>(this, wheelLines, grid, text, row, control, &EuConfigPage::onWheelAssignmentChanged,
                         &EuConfigPage::onWheelAllPagesChanged, true);
}

// Builds the navigation bar and the four control tables from top to bottom. The page is stored
// first because the add...Line calls connect to it.
void EuConfigPageUi::initUi(EuConfigPage* page)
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

    auto* knobs = new QGridLayout;
    addHeader(tr("Knobs"), knobs);
    // Knob controls are numbered 0 to 5 and sit in grid rows 2 to 7, below the two heading rows.
    for (int knob = 0; knob < 6; ++knob)
        addKnobLine(knobs, tr("Knob %1").arg(knob + 1), 2 + knob, knob);
    layout->addLayout(knobs);

    auto* buttons = new QGridLayout;
    addButtonHeader(tr("Buttons"), buttons);
    // Control 5 lands in grid row 2 and control 30 in row 27.
    for (int control = 5; control <= 30; ++control)
        addButtonLine(buttons, tr(switchLabels[control - 5]), 2 + control - 5, control);
    layout->addLayout(buttons);

    auto* balls = new QGridLayout;
    addHeader(tr("Trackballs"), balls);
    // Each trackball takes two grid rows, X above Y: unit 0 uses rows 2 and 3, unit 2 uses rows 6
    // and 7. Both axes share the unit number but go into different row maps.
    for (int unit = 0; unit < 3; ++unit) {
        addBallXLine(balls, tr("Trackball %1 X").arg(unit + 1), 2 + 2 * unit, unit);
        addBallYLine(balls, tr("Trackball %1 Y").arg(unit + 1), 3 + 2 * unit, unit);
    }
    layout->addLayout(balls);

    auto* wheels = new QGridLayout;
    addHeader(tr("Wheels"), wheels);
    for (int unit = 0; unit < 3; ++unit)
        addWheelLine(wheels, tr("Wheel %1").arg(unit + 1), 2 + unit, unit);
    layout->addLayout(wheels);
}

// ---- page ----

EuConfigPage::EuConfigPage(EuConDevice* device, QWidget* parent)
    : DeviceConfigPage(parent), m_device(device), m_ui(std::make_unique<EuConfigPageUi>()),
      d(std::make_unique<PrivateImpl>())
{
    // The rows must exist before updateControls walks them. With no pages yet, that call disables
    // them and writes "Page 1 of 0", which is why the label is cleared afterwards.
    m_ui->initUi(this);
    loadAssociations();
    updateControls();
    updateButtonStates();
    m_ui->pageLabel->clear(); // no page before the preferences are loaded
    connect(m_ui->nextButton, &QPushButton::clicked, this, &EuConfigPage::onNextPageClicked);
    connect(m_ui->previousButton, &QPushButton::clicked, this, &EuConfigPage::onPreviousPageClicked);
    connect(m_ui->addButton, &QPushButton::clicked, this, &EuConfigPage::onAddPageClicked);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &EuConfigPage::onDeletePageClicked);
}

// A row that still signalled here would reach the page's handlers, which write into d.
EuConfigPage::~EuConfigPage()
{
    // The rows go before the widgets they drive, so no row reacts to its widgets being destroyed.
    for (auto const* lines : {&m_ui->knobLines, &m_ui->buttonLines, &m_ui->ballXLines, &m_ui->ballYLines,
                              &m_ui->wheelLines})
        for (EuControlLine* line : *lines)
            line->blockSignals(true);
    m_ui.reset();
}

int EuConfigPage::currentPage() const { return d->currentPage; }
int EuConfigPage::pageCount() const { return d->pageCount; }
EuConfigPage::Pages const& EuConfigPage::knobs() const { return d->knobs; }
EuConfigPage::Pages const& EuConfigPage::knobKeys() const { return d->knobKeys; }
EuConfigPage::Pages const& EuConfigPage::buttons() const { return d->buttons; }
EuConfigPage::Pages const& EuConfigPage::ballX() const { return d->ballX; }
EuConfigPage::Pages const& EuConfigPage::ballY() const { return d->ballY; }
EuConfigPage::Pages const& EuConfigPage::wheels() const { return d->wheels; }
QMap<int, int> const& EuConfigPage::sensitivities() const { return d->sensitivities; }

void EuConfigPage::loadAssociations()
{
    d->resetActions = colourResetActions();
}

// The argument is not used: the values come from the settings store. The current page is kept
// where it still exists, so reloading does not jump back to the first page. Edits that were not
// applied are replaced.
void EuConfigPage::loadPreferences(ZarnTovaPreferences const&)
{
    EuSettings settings;
    {
        TovaSettings store;
        settings.loadSettings(store);
    }
    d->ballX = settings.ballX;
    d->ballY = settings.ballY;
    d->wheels = settings.wheels;
    d->buttons = settings.buttons;
    d->knobs = settings.knobs;
    d->knobKeys = settings.knobKeys;
    d->sensitivities = settings.sensitivities;
    d->syncCount();
    // A store with fewer pages than the one shown: show the last.
    if (d->currentPage >= d->pageCount)
        d->currentPage = std::max(0, d->pageCount - 1);
    updateControls();
    updateButtonStates();
}

// Saves all pages, not just the one shown, and like loadPreferences leaves its argument alone. The
// store is synced before the device is asked to update its mapping.
void EuConfigPage::apply(ZarnTovaPreferences&)
{
    EuSettings settings;
    settings.ballX = d->ballX;
    settings.ballY = d->ballY;
    settings.wheels = d->wheels;
    settings.buttons = d->buttons;
    settings.knobs = d->knobs;
    settings.knobKeys = d->knobKeys;
    settings.sensitivities = d->sensitivities;
    TovaSettings store;
    settings.saveSettings(store);
    store.sync();
    // The device may be null, and external devices count as disabled when the setting is absent.
    if (m_device && store.value(QLatin1String(ExternalDevicesEnabledConfigKey), false).toBool())
        m_device->updateMapping();
}

// Shows the zero-based page as one-based: currentPage 0 of 3 reads "Page 1 of 3".
void EuConfigPage::updatePageNumber()
{
    m_ui->pageLabel->setText(QStringLiteral("Page %1 of %2").arg(d->currentPage + 1).arg(d->pageCount));
}

// Fills one kind of row from the current page. The caller must have checked that the page exists,
// because pages is indexed directly. A control without an entry gets action 0 written into the
// page, so showing a page can add entries to it.
void EuConfigPage::showRows(QMap<int, EuControlLine*> const& lines, Pages& pages, bool withSensitivity)
{
    for (EuControlLine* line : lines) {
        auto& page = pages[d->currentPage];
        if (!page.contains(line->control()))
            page.insert(line->control(), 0);
        int const action = page.value(line->control());
        line->setCurrentAction(action);
        // An action with no stored sensitivity leaves the row's value as it was.
        if (withSensitivity && d->sensitivities.contains(action))
            line->setSensitivity(float(d->sensitivities.value(action)));
        if (PrivateImpl::same(pages, line->control()))
            line->setAllPages(true);
    }
}

// Brings the label and all rows in line with currentPage. Rows are disabled when there is no page,
// so the user cannot edit an assignment that has nowhere to go.
void EuConfigPage::updateControls()
{
    updatePageNumber();
    bool const hasPage = d->hasPage();
    for (auto const* lines : {&m_ui->knobLines, &m_ui->buttonLines, &m_ui->ballXLines, &m_ui->ballYLines,
                              &m_ui->wheelLines})
        for (EuControlLine* line : *lines)
            line->setEnabled(hasPage);
    if (!hasPage)
        return; // nothing to show, and no page to write to
    // Buttons are the one kind without a sensitivity, matching how addButtonLine creates them.
    showRows(m_ui->knobLines, d->knobs, true);
    showRows(m_ui->buttonLines, d->buttons, false);
    showRows(m_ui->ballXLines, d->ballX, true);
    showRows(m_ui->ballYLines, d->ballY, true);
    showRows(m_ui->wheelLines, d->wheels, true);
}

// With no pages, previous, next and delete are all off: currentPage is 0, and 0 < -1 fails. Add
// stays on, as it is the way to get a first page. Delete needs two pages, so the button cannot
// remove the last one.
void EuConfigPage::updateButtonStates()
{
    m_ui->previousButton->setEnabled(d->currentPage != 0);
    m_ui->nextButton->setEnabled(d->currentPage < d->pageCount - 1);
    m_ui->deleteButton->setEnabled(d->pageCount > 1);
    m_ui->addButton->setEnabled(true);
}

// Stores the row's action in the current page and shows the sensitivity already kept for that
// action. False means nothing was stored, which the knob handler uses to leave knobKeys alone too.
bool EuConfigPage::assign(Pages& pages, EuControlLine* line, bool withSensitivity)
{
    // pageCount follows the button list alone, so the size of this list is checked as well.
    if (!d->hasPage() || d->currentPage >= pages.size())
        return false;
    int const action = line->getActionId();
    if (action < 0)
        return false; // the drop-down shows no row
    pages[d->currentPage][line->control()] = action;
    if (withSensitivity && d->sensitivities.contains(action))
        line->setSensitivity(float(d->sensitivities.value(action)));
    return true;
}

// A knob given a colour action also gets that action's reset on its key, on the same page. An
// action without a reset partner leaves the key's assignment unchanged.
void EuConfigPage::onKnobAssignmentChanged(EuControlLine* line)
{
    if (!assign(d->knobs, line, true))
        return;
    auto const partner = d->resetActions.constFind(line->getActionId());
    if (partner != d->resetActions.cend() && d->currentPage < d->knobKeys.size())
        d->knobKeys[d->currentPage][line->control()] = partner.value();
}

void EuConfigPage::onButtonAssignmentChanged(EuControlLine* line)
{
    assign(d->buttons, line, false);
}

void EuConfigPage::onBallXAssignmentChanged(EuControlLine* line)
{
    assign(d->ballX, line, true);
}

void EuConfigPage::onBallYAssignmentChanged(EuControlLine* line)
{
    assign(d->ballY, line, true);
}

void EuConfigPage::onWheelAssignmentChanged(EuControlLine* line)
{
    assign(d->wheels, line, true);
}

// The value is stored under the action, so rows with the same action share it on all pages. The
// cast drops the fraction: 12.7 is kept as 12.
void EuConfigPage::onSensitivityChanged(EuControlLine* line)
{
    if (line->getActionId() < 0)
        return;
    d->sensitivities[line->getActionId()] = int(line->getSensitivity());
}

// Runs the assignment handler once per page by moving currentPage, the only place the handler
// learns its page from. With three pages and index 1 shown, it runs for 0, 1 and 2 and then goes
// back to 1. The rows are not refilled in between, so the line keeps the action being copied.
// Going through the handler means a knob's reset partner is copied too.
void EuConfigPage::copyToAllPages(void (EuConfigPage::*assignment)(EuControlLine*), EuControlLine* line)
{
    int const shown = d->currentPage;
    for (int page = 0; page < d->pageCount; ++page) {
        d->currentPage = page;
        (this->*assignment)(line);
    }
    d->currentPage = shown;
}

void EuConfigPage::onKnobAllPagesChanged(EuControlLine* line)
{
    copyToAllPages(&EuConfigPage::onKnobAssignmentChanged, line);
}

void EuConfigPage::onButtonAllPagesChanged(EuControlLine* line)
{
    copyToAllPages(&EuConfigPage::onButtonAssignmentChanged, line);
}

void EuConfigPage::onBallXAllPagesChanged(EuControlLine* line)
{
    copyToAllPages(&EuConfigPage::onBallXAssignmentChanged, line);
}

void EuConfigPage::onBallYAllPagesChanged(EuControlLine* line)
{
    copyToAllPages(&EuConfigPage::onBallYAssignmentChanged, line);
}

void EuConfigPage::onWheelAllPagesChanged(EuControlLine* line)
{
    copyToAllPages(&EuConfigPage::onWheelAssignmentChanged, line);
}

// This query and the four after it are not const because the comparison may add missing entries to
// the pages.
bool EuConfigPage::knobSameActionAllPages(int knob)
{
    return PrivateImpl::same(d->knobs, knob);
}

bool EuConfigPage::buttonSameActionAllPages(int control)
{
    return PrivateImpl::same(d->buttons, control);
}

bool EuConfigPage::ballXSameActionAllPages(int unit)
{
    return PrivateImpl::same(d->ballX, unit);
}

bool EuConfigPage::ballYSameActionAllPages(int unit)
{
    return PrivateImpl::same(d->ballY, unit);
}

bool EuConfigPage::wheelSameActionAllPages(int unit)
{
    return PrivateImpl::same(d->wheels, unit);
}

// An index outside 0 to pageCount - 1 changes no page; only the button states are refreshed.
void EuConfigPage::setCurrentPage(int page)
{
    if (page >= 0 && page < d->pageCount) {
        d->currentPage = page;
        updateControls();
    }
    updateButtonStates();
}

void EuConfigPage::onNextPageClicked()
{
    if (d->currentPage + 1 < d->pageCount) {
        ++d->currentPage;
        // currentPage has moved by now, so the rows read from the new page, and any handler they
        // trigger writes to it.
        updateControls();
    }
    updateButtonStates();
}

void EuConfigPage::onPreviousPageClicked()
{
    if (d->currentPage > 0 && d->currentPage <= d->pageCount) {
        --d->currentPage;
        updateControls();
    }
    updateButtonStates();
}

// Appends a copy of the current page at the end and shows it: with three pages and index 0 shown,
// the copy becomes index 3. Sensitivities need no copy, as they do not depend on the page.
void EuConfigPage::onAddPageClicked()
{
    if (d->hasPage()) {
        // at() needs the current page to exist in each of the six lists, not just in the button
        // list.
        for (Pages* pages : d->lists())
            pages->append(pages->at(d->currentPage));
    } else {
        // With no page to copy, the factory assignment of the first page.
        EuSettings factory;
        factory.appendFactoryPage(0);
        d->ballX = factory.ballX;
        d->ballY = factory.ballY;
        d->wheels = factory.wheels;
        d->buttons = factory.buttons;
        d->knobs = factory.knobs;
        d->knobKeys = factory.knobKeys;
    }
    d->syncCount();
    d->currentPage = d->pageCount - 1;
    updateControls();
    updateButtonStates();
}

// The page that followed the deleted one moves into its index and is shown next.
void EuConfigPage::onDeletePageClicked()
{
    if (!d->hasPage())
        return;
    for (Pages* pages : d->lists())
        if (d->currentPage < pages->size())
            pages->removeAt(d->currentPage);
    d->syncCount();
    // Deleting the last of three pages leaves currentPage at 2 with a count of 2, so it steps back
    // to 1. The max keeps it at 0 when no page is left.
    if (d->currentPage >= d->pageCount)
        d->currentPage = std::max(0, d->pageCount - 1);
    updateControls();
    updateButtonStates();
}

} // namespace ZarnUiDevice
