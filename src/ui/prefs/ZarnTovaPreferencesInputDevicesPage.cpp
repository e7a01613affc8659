#include "ui/prefs/ZarnTovaPreferencesInputDevicesPage.h"

#include "core/TovaSettings.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/UserInterfaceDevice.h"
#include "ui/surfaces/DeviceConfigPage.h"
#include "ui/surfaces/DeviceConfigPageFactory.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A device's page in a scroll area that asks for the page's whole room, so that the dialog grows to show it
// (within the screen) rather than squeezing its buttons and columns; a page larger still scrolls.
class DevicePageScrollArea : public QScrollArea
{
public:
    explicit DevicePageScrollArea(QWidget* parent) : QScrollArea(parent) {}
    QSize sizeHint() const override
    {
        QWidget const* const page = widget();
        if (!page)
            return QScrollArea::sizeHint();
        int const frame = 2 * frameWidth();
        // Room for the vertical bar too: a page taller than the screen scrolls, and the bar must not cover
        // its right-hand buttons.
        int const bar = verticalScrollBar()->sizeHint().width();
        return page->sizeHint().expandedTo(page->minimumSizeHint()) + QSize(frame + bar, frame);
    }
};

} // namespace

ZarnTovaPreferencesInputDevicesPage::ZarnTovaPreferencesInputDevicesPage(QWidget* parent) : QWidget(parent) {}

void ZarnTovaPreferencesInputDevicesPage::createWidgets()
{
    if (areWidgetsCreated())
        return;
    mEnabled = new QCheckBox(tr("Enable external input surfaces. (Requires restarting Pellix Pro)"), this);
    QLabel* note = TovaWidgetFactory::newLabel(
        tr("Note: There is an issue with Avid Artist Color/Euphonix MC Color devices which sometimes causes "
           "PELLIX to hang on startup.  To resolve this issue, please try rebooting your computer with the "
           "MC Color attached and ensure that the EuControl software finds the device before starting Pellix "
           "Pro. If all else fails, wait a few minutes and PELLIX will finally start.  Once started, disable "
           "the checkbox above, and restart Pellix Pro."),
        this);
    note->setWordWrap(true);
    mTabs = new QTabWidget(this);
    auto* layout = new QVBoxLayout;
    layout->addWidget(mEnabled, 0);
    layout->addWidget(note, 0);
    layout->addWidget(mTabs, 0);
    setLayout(layout);

    bool const enabled =
        TovaSettings().value(QLatin1String(ZarnUiDevice::ExternalDevicesEnabledConfigKey), false).toBool();
    mEnabled->setChecked(enabled);
    mTabs->setEnabled(enabled);
    if (enabled)
        doInit();
    connect(mEnabled, &QCheckBox::toggled, this, &ZarnTovaPreferencesInputDevicesPage::onEnabledToggled);
}

void ZarnTovaPreferencesInputDevicesPage::doInit()
{
    for (ZarnUiDevice::UserInterfaceDevice* device :
         ZarnUiDevice::UserInterfaceDeviceHandler::Instance().devices()) {
        ZarnUiDevice::DeviceConfigPage* page = device ? ZarnUiDevice::newConfigurationPage(device) : nullptr;
        if (!page)
            continue;
        mPages.append(page);
        auto* scroll = new DevicePageScrollArea(mTabs);
        scroll->setWidget(page);
        mTabs->addTab(scroll, QString::fromStdString(device->getName()));
    }
}

void ZarnTovaPreferencesInputDevicesPage::onEnabledToggled(bool enabled)
{
    // Takes effect at the next start, so it is written at once and not undone by Cancel.
    TovaSettings settings;
    settings.setValue(QLatin1String(ZarnUiDevice::ExternalDevicesEnabledConfigKey), enabled);
}

void ZarnTovaPreferencesInputDevicesPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    for (ZarnUiDevice::DeviceConfigPage* page : mPages)
        page->loadPreferences(preferences);
}

void ZarnTovaPreferencesInputDevicesPage::apply(ZarnTovaPreferences& preferences)
{
    for (ZarnUiDevice::DeviceConfigPage* page : mPages)
        page->apply(preferences);
}
