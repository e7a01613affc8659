/*
 * Shows the updater settings as a check box and a three-row interval list, and writes them back on
 * apply. The widgets are made on demand: until createWidgets() has set a layout, setupWidgets()
 * and apply() return without doing anything, and the accessors give null.
 */
#include "ui/prefs/ZarnTovaPreferencesAutoUpdatesPage.h"

#include "prefs/ZarnTovaPreferences.h"
#include "prefs/ZarnUpdaterSettings.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Indexed by the row of the interval list, so the order must match the items added in
// createWidgets() and the rows chosen in setupWidgets().
ZarnUpdaterSettings::UpdateInterval const intervals[] = {ZarnUpdaterSettings::Hourly, ZarnUpdaterSettings::Daily,
                                                         ZarnUpdaterSettings::Weekly};

} // namespace

struct ZarnTovaPreferencesAutoUpdatesPage::Controls
{
    QCheckBox* automatic = nullptr;
    TovaDropDown* interval = nullptr;
};

ZarnTovaPreferencesAutoUpdatesPage::ZarnTovaPreferencesAutoUpdatesPage(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Controls>())
{
}

// Defined here because unique_ptr needs the complete Controls type to delete it, and the header
// only declares it.
ZarnTovaPreferencesAutoUpdatesPage::~ZarnTovaPreferencesAutoUpdatesPage() = default;

QCheckBox* ZarnTovaPreferencesAutoUpdatesPage::automaticCheckBox() const
{
    return d->automatic;
}

TovaDropDown* ZarnTovaPreferencesAutoUpdatesPage::intervalBox() const
{
    return d->interval;
}

void ZarnTovaPreferencesAutoUpdatesPage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    d->automatic = new QCheckBox(tr("Automatically Check for Updates"), this);
    d->interval = new TovaDropDown(this);
    d->interval->addItem(tr("Hourly"));
    d->interval->addItem(tr("Daily"));
    d->interval->addItem(tr("Weekly"));
    connect(d->automatic, &QCheckBox::toggled, d->interval, &QWidget::setEnabled);
    auto* row = new QHBoxLayout;
    row->addWidget(TovaWidgetFactory::newLabel(tr("Check for updates: "), this));
    row->addWidget(d->interval);
    row->addStretch();
    auto* layout = new QVBoxLayout;
    layout->addWidget(d->automatic);
    layout->addLayout(row);
    layout->addStretch();
    setLayout(layout);
}

void ZarnTovaPreferencesAutoUpdatesPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const settings = preferences.getUpdaterSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    int const interval = settings->updateInterval();
    // A stored interval that is neither hourly nor weekly selects row 1, Daily.
    d->interval->setCurrentIndex(interval == ZarnUpdaterSettings::Hourly   ? 0
                                 : interval == ZarnUpdaterSettings::Weekly ? 2
                                                                           : 1);
    bool const enabled = settings->updatesEnabled();
    d->automatic->setChecked(enabled);
    // toggled is emitted only on a change: a new box is unchecked, so loading "off" emits nothing
    // and the list would stay enabled without this call.
    d->interval->setEnabled(enabled);
}

void ZarnTovaPreferencesAutoUpdatesPage::apply(ZarnTovaPreferences& preferences)
{
    auto const settings = preferences.getUpdaterSettings();
    if (!areWidgetsCreated() || !settings)
        return;
    int const index = d->interval->currentIndex();
    // Row 2 stores Weekly; an index outside 0 to 2, such as -1 for no selection, stores Daily.
    settings->setUpdateInterval(index >= 0 && index < 3 ? intervals[index] : ZarnUpdaterSettings::Daily);
    settings->setUpdatesEnabled(d->automatic->isChecked());
}
