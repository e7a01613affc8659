#pragma once

#include <QFrame>

class QMoveEvent;
class QResizeEvent;

// A frame that follows another widget (directly below it, as wide as it) and dies with it.
class TovaDrawerWindow : public QFrame
{
    Q_OBJECT
public:
    enum Orientation
    {
        Unplaced = 0,
        Below = 1,
    };

    explicit TovaDrawerWindow(Orientation orientation, QWidget* parent = nullptr);
    void attachDrawerTo(QWidget* widget);
    void onMove(QMoveEvent* event);
    void onResize(QResizeEvent* event);
    void moveDrawerToParent();
    void resizeDrawerToParent();

public slots:
    void openDrawer();
    void closeDrawer();
    void toggleDrawer(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onParentDestroyed();

private:
    QWidget* m_attached = nullptr;
    Orientation m_orientation;
};
