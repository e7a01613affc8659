#pragma once
// The bar above the preview: its menu chooses where the frames' lens values are shown.

#include <QWidget>

class CameraControlWidget;
class PreviewWidget;
class QAction;
class QMenu;

class TopBar : public QWidget
{
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent);
    ~TopBar() override;

    void connectTo(CameraControlWidget* panel, PreviewWidget* preview);
    QMenu* menu() const { return m_menu; }

signals:
    void onMetadataViewChanged(int location);

public slots:
    void onMetadataViewSelected(QAction* action);

private:
    QMenu* m_menu = nullptr;
    QWidget* m_menuButton = nullptr;
};
