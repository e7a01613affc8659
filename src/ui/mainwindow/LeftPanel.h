#pragma once

#include <QWidget>

class BrowserViewAggregate;
class ClipSettingsPanel;
class FixedSizeSplitter;
class QButtonGroup;
class QSplitter;
class TovaPushButton;
enum ModeSettings : int;

namespace ZarnWorkspace {
class DockPanel;
class SimpleCollapseBar;
} // namespace ZarnWorkspace

// The left area of the main window: the grading panel's left container over the collapse bar that hands
// the bottom-left corner to the bottom or the left area. It also keeps the browser/project view state,
// the expanded state and the sidebar width that the main window saves per workspace. GUI thread only.
class LeftPanel : public QWidget
{
    Q_OBJECT
public:
    LeftPanel(BrowserViewAggregate* browserView, ClipSettingsPanel* gradingPanel,
              ZarnWorkspace::DockPanel* leftDock, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpandedWithoutUpdate(bool expanded);
    int getTabState() const { return m_tabState; }
    void setTabState(int state);
    int getSidebarWidth() const;
    void setSidebarWidth(int width);

    QWidget* browserArea() const { return m_browserArea; }
    QWidget* projectArea() const { return m_projectArea; }
    ZarnWorkspace::SimpleCollapseBar* bottomCollapseBar() const { return m_bottomBar; }
    ZarnWorkspace::SimpleCollapseBar* rightExpandBar() const { return m_rightBar; }

signals:
    void showBothRequested();
    void showBrowserRequested();
    void showBinRequested();
    void setBottomLeftAsCornerRequested(bool bottomLeftAsCorner);
    void maximizeRequested();
    void setWidthRequested(int width);

public slots:
    void onBrowserToggled(bool checked);
    void onBinToggled(bool checked);
    void onBothToggled(bool checked);
    void showBoth();
    void showBrowser();
    void showBin();
    void onCollapseBarClicked();
    void onRightExpandBarClicked(bool expanded);
    void onBottomLeftAsCornerUpdated(bool bottomLeftAsCorner);
    void setModeLeftPanel(ModeSettings const& mode);

private:
    QWidget* makeArea(FixedSizeSplitter*& splitter);
    void showBinToolBarButton();

    BrowserViewAggregate* m_browserView;
    ZarnWorkspace::DockPanel* m_leftDock;
    QSplitter* m_areas;
    QWidget* m_browserArea;
    QWidget* m_projectArea;
    FixedSizeSplitter* m_browserSplitter = nullptr;
    FixedSizeSplitter* m_projectSplitter = nullptr;
    TovaPushButton* m_browserButton;
    TovaPushButton* m_bothButton;
    TovaPushButton* m_projectButton;
    QButtonGroup* m_buttons;
    ZarnWorkspace::SimpleCollapseBar* m_bottomBar;
    ZarnWorkspace::SimpleCollapseBar* m_rightBar;
    int m_tabState = 0;
    int m_storedWidth = 0;
};
