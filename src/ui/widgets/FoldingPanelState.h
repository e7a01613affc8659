#pragma once

#include "ui/widgets/AccordionPanel.h"

#include <QList>
#include <QObject>
#include <QString>

class QSettings;

// Remembers for a list of folding panels whether each is collapsed, the size of a container beside it
// and whether it is active, below "window"/<name>/<panel name>. Panels must outlive every load and save.
class FoldingPanelState : public QObject
{
    Q_OBJECT
public:
    enum Flags
    {
        Collapsed = 1,
        Visible = 2,
        Size = 4,
        All = 7,
    };

    struct PanelData
    {
        QString name;
        FoldingPanel* panel;
        QWidget* container;
        bool defaultCollapsed;
        bool trackVisibility;
    };

    explicit FoldingPanelState(QString const& name, QObject* parent = nullptr);

    void addPanel(QString const& name, FoldingPanel* panel, QWidget* container, bool defaultCollapsed,
                  bool trackVisibility);
    void refreshPanels();
    void hideUnavailablePanels(bool hide);
    void saveSettings(QSettings& settings, int flags);
    // Side AnySide restores every panel; another side only panels that are not side panels of another side.
    void loadSettings(QSettings& settings, AccordionSidePanel::PanelSide side, int flags);

public slots:
    // On the application preferences file, all flags, all sides.
    void saveSettings();
    void loadSettings();

private:
    QList<PanelData> m_panels;
    QString m_name;
    bool m_hideUnavailablePanels = true;
};
