#pragma once

#include "ui/widgets/AccordionPanel.h"

#include <QHash>
#include <QObject>
#include <QString>

class QSettings;
class QSplitter;
class FoldingPanelState;

// Saves and restores a window's arrangement below "window"/<name>: splitter states, visibilities,
// window positions, fixed widths and heights, and its folding panels. Tracked objects must outlive every
// load and save (make the tracker a child of the window that holds them).
class PanelStateTracker : public QObject
{
    Q_OBJECT
public:
    explicit PanelStateTracker(QString const& name, QObject* parent = nullptr);

    void trackSplitter(QString const& key, QSplitter* splitter);
    void trackVisibility(QString const& key, QWidget* widget, bool visibleByDefault);
    void trackPosition(QString const& key, QWidget* widget);
    void trackFixedWidth(QString const& key, QWidget* widget);
    void trackFixedHeight(QString const& key, QWidget* widget);
    void trackPanel(QString const& name, FoldingPanel* panel, QWidget* container, bool defaultCollapsed,
                    bool trackVisibility);
    void refreshPanels();
    void hideUnavailablePanels(bool hide);

    void saveSettings(QSettings& settings);
    void loadSettings(QSettings& settings);
    void savePanelSettings(QSettings& settings, int flags);
    void loadPanelSettings(QSettings& settings, AccordionSidePanel::PanelSide const& side, int flags);

    void setPath(QString const& path) { m_path = path; }
    QString path() const { return m_path; }
    // True connects the application's quit to saveSettings(); each call with true adds one connection.
    void setSaveOnExit(bool save);
    FoldingPanelState* panelState() const { return m_panelState; }

public slots:
    // On the tracker's own INI file.
    void saveSettings();
    void loadSettings();

private:
    QString m_name;
    QString m_path;
    QHash<QString, QSplitter*> m_splitters;
    QHash<QString, QWidget*> m_visibilityWidgets;
    QHash<QString, bool> m_visibilityDefaults;
    QHash<QString, QWidget*> m_positions;
    QHash<QString, QWidget*> m_fixedWidths;
    QHash<QString, QWidget*> m_fixedHeights;
    FoldingPanelState* m_panelState;
};
