#pragma once

#include <QMainWindow>
#include <QMap>
#include <QSplitter>
#include <QTabBar>

class QSettings;
class QStackedWidget;
class QVBoxLayout;
class TovaStatusButton;

namespace ZarnWorkspace {

class DockPanel;

// The mode tabs: a disabled tab takes no room, the others have fixed sizes.
class ModeTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit ModeTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
    // Lays the tabs out anew after tabs were enabled or disabled.
    void redrawTabs();
    QSize tabSizeHint(int index) const override;
};

// The base of the application's main window: four collapsible docks around a centre, joined by four
// splitters, the mode tabs with a status button above them, and the layout saved per workspace.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    class Splitter : public QSplitter
    {
    public:
        explicit Splitter(Qt::Orientation orientation, QWidget* parent = nullptr)
            : QSplitter(orientation, parent)
        {
        }
        // Moves the handle to the legal position closest to the given one.
        void moveHandleTo(int position, int handle)
        {
            moveSplitter(closestLegalPosition(position, handle), handle);
        }
    };

    explicit MainWindow(QWidget* parent = nullptr);

    // A side dock's least width, shrunk where a 1280-pixel screen (or a narrower one) is too narrow for both
    // sides beside the viewer, so that the window's least size fits one wherever it was saved.
    static int sideWidth(int wanted);
    // A side pane's fixed width, shrunk on this screen only where it is too narrow; the panes then scroll,
    // and a dock narrower than its pane narrows the pane to it.
    static int paneWidth(int wanted);

    // Left and right dock widths, top and bottom dock heights, given once the panels have settled.
    void setInitialSizes(int left, int right, int top, int bottom);
    virtual void loadSettings(QSettings& settings, QString const& group);
    virtual void saveSettings(QSettings& settings, QString const& group);
    // The splitters' stored sizes again, once a mode's panels have settled their least sizes: restored
    // while the previous mode's still held, a dock dragged narrow or wide would come back squeezed.
    void restoreSplittersOnceLaidOut(QSettings& settings, QString const& group);
    // The collapsed docks, applied once the window is shown (collapsing measures the shown extent).
    virtual void loadAfterShowSettings(QSettings& settings, QString const& group);

    QStackedWidget* topStack() const { return m_topStack; }
    QStackedWidget* leftStack() const { return m_leftStack; }
    QStackedWidget* rightStack() const { return m_rightStack; }
    QStackedWidget* bottomStack() const { return m_bottomStack; }
    QStackedWidget* centerStack() const { return m_centerStack; }
    DockPanel* topDock() const { return m_topDock; }
    DockPanel* leftDock() const { return m_leftDock; }
    DockPanel* rightDock() const { return m_rightDock; }
    DockPanel* bottomDock() const { return m_bottomDock; }
    Splitter* centerSplitter() const { return m_centerSplitter; }
    Splitter* leftToRightSplitter() const { return m_leftToRightSplitter; }
    Splitter* topBottomSplitter() const { return m_topBottomSplitter; }
    Splitter* mainSplitter() const { return m_mainSplitter; }
    ModeTabBar* modeTabBar() const { return m_modeTabBar; }
    TovaStatusButton* statusButton() const { return m_statusButton; }
    QVBoxLayout* statusLayout() const { return m_statusLayout; }
    bool bottomLeftAsCorner() const { return m_bottomLeftAsCorner; }
    bool bottomRightAsCorner() const { return m_bottomRightAsCorner; }

    // Per mode tab: true until the derived window first shows that mode.
    QMap<int, bool> firstShowPending;

signals:
    void bottomLeftAsCornerUpdated(bool corner);
    void bottomRightAsCornerUpdated(bool corner);
    void saveSettingsTop();

public slots:
    void setBottomLeftAsCorner(bool corner);
    void setBottomRightAsCorner(bool corner);
    void maximizeLeftPanel();
    void setLeftPanelWidth(int width);
    // F1 to F3 are taken by the window and do nothing.
    void activateImportTab() {}
    void activateMotionTab() {}
    void activateStillsTab() {}
    void setWorkspaceMotion();
    void setWorkspaceStills();
    void setWorkspaceTranscode();
    void splitterMovedSlot(int position, int index);
    void onExportCountChanged(int count);

private:
    void showTabs(int current, QList<int> const& enabled);
    // Moves the left or right dock between the main splitter (a bottom corner of its own) and the
    // left-to-right splitter, keeping the widths of both docks.
    void moveSideDock(bool left, bool corner);
    // At the settings' current group.
    void restoreSplitterStates(QSettings& settings);

    QStackedWidget* m_topStack;
    QStackedWidget* m_leftStack;
    QStackedWidget* m_rightStack;
    QStackedWidget* m_bottomStack;
    QStackedWidget* m_centerStack;
    DockPanel* m_topDock;
    DockPanel* m_leftDock;
    DockPanel* m_rightDock;
    DockPanel* m_bottomDock;
    Splitter* m_centerSplitter;
    Splitter* m_leftToRightSplitter;
    Splitter* m_topBottomSplitter;
    Splitter* m_mainSplitter;
    ModeTabBar* m_modeTabBar;
    TovaStatusButton* m_statusButton;
    QVBoxLayout* m_statusLayout;
    bool m_bottomLeftAsCorner = false;
    bool m_bottomRightAsCorner = false;
};

} // namespace ZarnWorkspace
