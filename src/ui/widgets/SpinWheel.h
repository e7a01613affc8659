#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;

// The busy spinner: 31 frames of a 22 x 22 sprite sheet, 50 ms each; nothing is drawn at rest.
class SpinWheel : public QWidget
{
    Q_OBJECT
public:
    explicit SpinWheel(QWidget* parent = nullptr);
    int frame() const { return m_frame; }

public slots:
    void startSpinning();
    void stopSpinning();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onTimer();

private:
    QTimer* m_timer;
    int m_frame = 0;
    QPixmap m_sprites;
};
