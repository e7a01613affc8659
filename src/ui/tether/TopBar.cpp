/*
 * Offers three exclusive metadata locations in a menu, announces the chosen one by signal and
 * stores it in the settings. The constructor checks the entry read from the settings, but nothing
 * is announced until connectTo has wired the preview. The per-frame values themselves bypass the
 * bar: connectTo links the preview straight to the panel.
 */
#include "ui/tether/TopBar.h"

#include "core/SettingsFile.h"
#include "platform/os/UserSettingsPath.h"
#include "ui/tether/CameraControlWidget.h"
#include "ui/tether/PreviewWidget.h"
#include "ui/tether/TetherSettings.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QSettings>

namespace {
const char* const kLocationKey = "metadata_display_loc";

// A missing or non-numeric entry gives 0, the Viewer choice.
int storedLocation()
{
    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup(kTetherSettingsGroup);
    return settings.value(kLocationKey, 0).toInt();
}
} // namespace

TopBar::TopBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    m_menu = TovaWidgetFactory::newMenu();
    // Setting a parent without flags would clear the window flags and turn the popup menu into an
    // embedded child widget.
    m_menu->setParent(this, m_menu->windowFlags());
    QMenu* metadata = m_menu->addMenu(tr("Metadata"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    const int location = storedLocation();
    const struct
    {
        const char* text;
        int data;
    } choices[] = {{"Viewer", 0}, {"Controls", 1}, {"Disabled", 2}};
    for (const auto& choice : choices) {
        auto* action = new QAction(tr(choice.text), this);
        action->setCheckable(true);
        action->setData(choice.data);
        // A stored number outside 0 to 2 matches no choice and leaves all three unchecked.
        action->setChecked(choice.data == location);
        group->addAction(action);
        metadata->addAction(action);
    }
    m_menuButton = TovaWidgetFactory::newContextMenuButton(m_menu, this);
    layout->addStretch();
    layout->addWidget(m_menuButton);
    setLayout(layout);
    // The group's triggered signal comes from the user's selection, not from setChecked, so
    // restoring the stored choice does not write it back.
    connect(group, &QActionGroup::triggered, this, &TopBar::onMetadataViewSelected);
}

TopBar::~TopBar() = default;

void TopBar::onMetadataViewSelected(QAction* action)
{
    const int location = action->data().toInt();
    emit onMetadataViewChanged(location);
    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup(kTetherSettingsGroup);
    settings.setValue(kLocationKey, location);
    settings.endGroup();
    settings.sync();
}

void TopBar::connectTo(CameraControlWidget* panel, PreviewWidget* preview)
{
    connect(this, &TopBar::onMetadataViewChanged, preview, &PreviewWidget::onMetadataViewChanged);
    connect(preview, &PreviewWidget::onPerFrameMetadata, panel, &CameraControlWidget::onPerFrameMetadata);
    // Sent after the connections are made, or the preview would miss the stored location and hear
    // of one only at the next menu choice.
    emit onMetadataViewChanged(storedLocation());
}
