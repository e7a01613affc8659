#pragma once

#include <QWidget>

class QHBoxLayout;
class QStackedWidget;
class ScopesTool;

// The top area of the main window: the scopes tool in a holder that the main window may lend to the
// centre while the picture is on a second display. GUI thread only.
class TopPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TopPanel(ScopesTool* scopes, QWidget* parent = nullptr);

    QStackedWidget* getTab() const { return m_holder; }
    void reparentTab();
    void setVerticalOrientation(bool vertical);

public slots:
    // Both scopes, then the waveform alone, then the histogram alone, then both again.
    void cycleScopes();
    void setScopesActive() {}

private:
    ScopesTool* m_scopes;
    QStackedWidget* m_holder;
    QHBoxLayout* m_layout;
};
