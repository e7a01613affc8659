#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class HKeyWindow;
class QAction;

// Opens the quick-help dialog, made on first use, where the user last closed it with Escape, H or a click.
class HKeyWindowLauncher : public QObject
{
    Q_OBJECT
public:
    explicit HKeyWindowLauncher(QObject* parent = nullptr);
    ~HKeyWindowLauncher() override;

    // The application's named actions, not owned; set before the first launch.
    void setActions(QList<QAction*> const* actions) { m_actions = actions; }
    HKeyWindow* window() const { return m_window; }

public slots:
    void launch();
    void savePrevPos();

private:
    QList<QAction*> const* m_actions = nullptr;
    QPointer<HKeyWindow> m_window;
    int m_prevX = -1;
    int m_prevY = -1;
};
