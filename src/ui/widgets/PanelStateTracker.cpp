/*
 * Keeps one hash from key to widget for each kind of state and walks these hashes to write the
 * current values to settings or to apply stored ones. Loading and saving open the same nested
 * groups, so a change to one must be made in the other. Folding panels are handed to a
 * FoldingPanelState, which works outside those groups. Loading reaches just what has been tracked
 * by then, so the track calls come first. The overloads without arguments open the file at the
 * stored path and pass it to the others.
 */
#include "ui/widgets/PanelStateTracker.h"

#include "core/SettingsFile.h"
#include "prefs/reader/PreferenceReader.h"
#include "ui/widgets/FoldingPanelState.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>

namespace {

QString const WindowGroup = QStringLiteral("window");

// Tests each screen's full geometry, including what task bars cover. With screens of unequal size,
// a point in the gap beside the smaller one is on none.
bool onAScreen(QPoint const& point)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(point)) {
            return true;
        }
    }
    return false;
}

// Calls write or read inside the group of each key of one category.
template <class Hash, class Action> void eachGroup(QSettings& settings, Hash const& hash, Action action)
{
    for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
        // Kinds may share a key, since their value names differ: a splitter and a fixed width both
        // tracked as "left" become window/<name>/left/splitter_state and
        // window/<name>/left/fixed_width.
        settings.beginGroup(it.key());
        action(it.key(), it.value());
        settings.endGroup();
    }
}

} // namespace

PanelStateTracker::PanelStateTracker(QString const& name, QObject* parent)
    : QObject(parent), m_name(name), m_panelState(new FoldingPanelState(name, this))
{
    m_panelState->hideUnavailablePanels(true);
}

void PanelStateTracker::trackSplitter(QString const& key, QSplitter* splitter)
{
    // As in the other track methods that fill a hash, a second call with the same key replaces the
    // first widget, which is then neither saved nor restored.
    m_splitters.insert(key, splitter);
}

void PanelStateTracker::trackVisibility(QString const& key, QWidget* widget, bool visibleByDefault)
{
    // Both hashes must hold the same keys: loadSettings() looks the default up by the key it is
    // restoring.
    m_visibilityWidgets.insert(key, widget);
    m_visibilityDefaults.insert(key, visibleByDefault);
}

void PanelStateTracker::trackPosition(QString const& key, QWidget* widget)
{
    m_positions.insert(key, widget);
}

void PanelStateTracker::trackFixedWidth(QString const& key, QWidget* widget)
{
    m_fixedWidths.insert(key, widget);
}

void PanelStateTracker::trackFixedHeight(QString const& key, QWidget* widget)
{
    m_fixedHeights.insert(key, widget);
}

void PanelStateTracker::trackPanel(QString const& name, FoldingPanel* panel, QWidget* container,
                                   bool defaultCollapsed, bool trackVisibility)
{
    m_panelState->addPanel(name, panel, container, defaultCollapsed, trackVisibility);
}

void PanelStateTracker::refreshPanels()
{
    m_panelState->refreshPanels();
}

void PanelStateTracker::hideUnavailablePanels(bool hide)
{
    m_panelState->hideUnavailablePanels(hide);
}

void PanelStateTracker::savePanelSettings(QSettings& settings, int flags)
{
    // Covers the folding panels alone, at the group the settings are in; the tracked splitters and
    // widgets take no part.
    m_panelState->saveSettings(settings, flags);
}

void PanelStateTracker::loadPanelSettings(QSettings& settings, AccordionSidePanel::PanelSide const& side,
                                          int flags)
{
    m_panelState->loadSettings(settings, side, flags);
}

void PanelStateTracker::saveSettings(QSettings& settings)
{
    // Must stay before beginGroup(): inside the groups, the panels' keys would gain the prefix
    // window/<name>, and loadSettings() reads them without it.
    m_panelState->saveSettings(settings, FoldingPanelState::All);
    settings.beginGroup(WindowGroup);
    settings.beginGroup(m_name);
    eachGroup(settings, m_splitters, [&settings](QString const&, QSplitter* splitter) {
        settings.setValue(QStringLiteral("splitter_state"), splitter->saveState());
    });
    eachGroup(settings, m_visibilityWidgets, [&settings](QString const&, QWidget* widget) {
        settings.setValue(QStringLiteral("visible"), widget->isVisible());
    });
    eachGroup(settings, m_positions, [&settings](QString const&, QWidget* widget) {
        settings.setValue(QStringLiteral("position"), widget->pos());
    });
    eachGroup(settings, m_fixedWidths, [&settings](QString const&, QWidget* widget) {
        settings.setValue(QStringLiteral("fixed_width"), widget->width());
    });
    eachGroup(settings, m_fixedHeights, [&settings](QString const&, QWidget* widget) {
        settings.setValue(QStringLiteral("fixed_height"), widget->height());
    });
    // One endGroup() for each beginGroup() hands the settings back in the group they came in.
    settings.endGroup();
    settings.endGroup();
}

void PanelStateTracker::loadSettings(QSettings& settings)
{
    m_panelState->loadSettings(settings, AccordionSidePanel::AnySide, FoldingPanelState::All);
    settings.beginGroup(WindowGroup);
    settings.beginGroup(m_name);
    eachGroup(settings, m_splitters, [&settings](QString const&, QSplitter* splitter) {
        QByteArray const state = settings.value(QStringLiteral("splitter_state")).toByteArray();
        // Nothing stored, as on a first start, leaves the splitter as its window laid it out.
        if (!state.isEmpty()) {
            splitter->restoreState(state);
        }
    });
    eachGroup(settings, m_visibilityWidgets, [this, &settings](QString const& key, QWidget* widget) {
        // A missing value falls back to the default given to trackVisibility().
        widget->setVisible(
            PreferenceReader(settings).readBool(QStringLiteral("visible"), m_visibilityDefaults.value(key)));
    });
    eachGroup(settings, m_positions, [&settings](QString const&, QWidget* widget) {
        QPoint const position = settings.value(QStringLiteral("position"), 0).toPoint();
        // (0, 0) is what a missing value reads as, and a point off every screen would lose the window.
        if (position != QPoint(0, 0) && onAScreen(position)) {
            widget->move(position);
        }
    });
    eachGroup(settings, m_fixedWidths, [&settings](QString const&, QWidget* widget) {
        // 0 stands for no stored width and leaves the widget free. A stored one sets both the
        // minimum and the maximum, so layouts can no longer stretch or shrink the widget.
        int const width = PreferenceReader(settings).readInt(QStringLiteral("fixed_width"), 0);
        if (width > 0) {
            widget->setFixedWidth(width);
        }
    });
    eachGroup(settings, m_fixedHeights, [&settings](QString const&, QWidget* widget) {
        int const height = PreferenceReader(settings).readInt(QStringLiteral("fixed_height"), 0);
        if (height > 0) {
            widget->setFixedHeight(height);
        }
    });
    settings.endGroup();
    settings.endGroup();
}

void PanelStateTracker::saveSettings()
{
    // The path is read at each call, so setPath() must come before the first load or save, and a
    // later change takes effect at the next one.
    SettingsFile settings(m_path);
    saveSettings(settings);
}

void PanelStateTracker::loadSettings()
{
    SettingsFile settings(m_path);
    loadSettings(settings);
}

void PanelStateTracker::setSaveOnExit(bool save)
{
    // Without an application object there is no quit to connect to; the request is dropped, not
    // remembered, so call this once the application exists.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    if (save) {
        connect(app, &QCoreApplication::aboutToQuit, this, QOverload<>::of(&PanelStateTracker::saveSettings));
    } else {
        // One disconnect removes all the connections that earlier calls with true have added.
        disconnect(app, &QCoreApplication::aboutToQuit, this,
                   QOverload<>::of(&PanelStateTracker::saveSettings));
    }
}
