#pragma once

#include "ui/viewer/ModeSettings.h"

#include <QWidget>

class ClipSettingsPanel;

namespace ZarnWorkspace {
class DockPanel;
class SimpleCollapseBar;
} // namespace ZarnWorkspace

// The right dock's content: the clip settings panel's right side above a thin bar that asks the window to
// move the right dock into or out of the bottom-right corner.
class RightPanel : public QWidget
{
    Q_OBJECT
public:
    RightPanel(ClipSettingsPanel* clipSettingsPanel, ZarnWorkspace::DockPanel* rightDock, QWidget* parent = nullptr);

    ZarnWorkspace::SimpleCollapseBar* getCollapseBar() const { return collapseBar; }

signals:
    void splitRequested(bool split);
    void setBottomRightAsCornerRequested(bool corner);

public slots:
    void onCollapseBarClicked();
    // Collapsed means the right dock holds the corner.
    void onBottomRightAsCornerUpdated(bool corner);
    void setModeRightPanel(ModeSettings const& mode);

private:
    ClipSettingsPanel* clipSettingsPanel;
    ZarnWorkspace::DockPanel* rightDock;
    ZarnWorkspace::SimpleCollapseBar* collapseBar;
};
