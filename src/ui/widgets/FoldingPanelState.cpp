#include "ui/widgets/FoldingPanelState.h"

#include "core/TovaSettings.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

namespace {

QString const FoldingStateWindowGroup = QStringLiteral("window");

} // namespace

FoldingPanelState::FoldingPanelState(QString const& name, QObject* parent) : QObject(parent), m_name(name) {}

void FoldingPanelState::addPanel(QString const& name, FoldingPanel* panel, QWidget* container,
                                 bool defaultCollapsed, bool trackVisibility)
{
    panel->hideWhenUnavailable(m_hideUnavailablePanels);
    m_panels.append({name, panel, container, defaultCollapsed, trackVisibility});
}

void FoldingPanelState::refreshPanels()
{
    for (PanelData const& data : m_panels) {
        data.panel->refreshWindowTitle();
    }
}

void FoldingPanelState::hideUnavailablePanels(bool hide)
{
    m_hideUnavailablePanels = hide;
    for (PanelData const& data : m_panels) {
        data.panel->hideWhenUnavailable(hide);
    }
    refreshPanels();
}

void FoldingPanelState::saveSettings(QSettings& settings, int flags)
{
    settings.beginGroup(FoldingStateWindowGroup);
    settings.beginGroup(m_name);
    for (PanelData const& data : m_panels) {
        settings.beginGroup(data.name);
        if (flags & Collapsed) {
            settings.setValue(QStringLiteral("collapsed"), data.panel->isCollapsed());
        }
        if ((flags & Size) && data.container) {
            settings.setValue(QStringLiteral("size"), data.panel->superiorOf(data.container));
        }
        if ((flags & Visible) && data.trackVisibility) {
            settings.setValue(QStringLiteral("visible"), data.panel->isActive());
        }
        settings.endGroup();
    }
    settings.endGroup();
    settings.endGroup();
}

void FoldingPanelState::loadSettings(QSettings& settings, AccordionSidePanel::PanelSide side, int flags)
{
    settings.beginGroup(FoldingStateWindowGroup);
    settings.beginGroup(m_name);
    for (PanelData const& data : m_panels) {
        settings.beginGroup(data.name);
        auto const* sidePanel = qobject_cast<AccordionSidePanel const*>(data.panel);
        bool const restore = side == AccordionSidePanel::AnySide || !sidePanel || sidePanel->side == side;
        if (restore) {
            if (flags & Collapsed) {
                data.panel->setCollapsedWithoutAnimation(
                    PreferenceReader(settings).readBool(QStringLiteral("collapsed"), data.defaultCollapsed));
            }
            if ((flags & Size) && data.container) {
                int const size = PreferenceReader(settings).readInt(QStringLiteral("size"), 0);
                if (size > 0) {
                    data.panel->setSuperiorOf(data.container, size);
                }
            }
            if ((flags & Visible) && data.trackVisibility) {
                data.panel->setActive(PreferenceReader(settings).readBool(QStringLiteral("visible"), false));
            }
        }
        settings.endGroup();
    }
    settings.endGroup();
    settings.endGroup();
}

void FoldingPanelState::saveSettings()
{
    TovaSettings settings;
    saveSettings(settings, All);
}

void FoldingPanelState::loadSettings()
{
    TovaSettings settings;
    loadSettings(settings, AccordionSidePanel::AnySide, All);
}
