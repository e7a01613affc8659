#pragma once

#include <QWidget>

class MarkerWidget;
class QSlider;
class TovaPushButton;

// The buttons and zoom slider under the marker thumbnail grid; the buttons mirror the marker tool's row.
class MarkerThumbnailToolbar : public QWidget
{
    Q_OBJECT
public:
    MarkerThumbnailToolbar(QWidget* zoomTarget, MarkerWidget* tool, QWidget* parent = nullptr);

    QSlider* zoomSlider() const { return m_slider; }
    TovaPushButton* resetButton() const { return m_reset; }

signals:
    void zoomRequested(int value);

public slots:
    void onSliderMoved(int value);
    void setMarkerButtonToolTip(QString const& text);

private:
    MarkerWidget* m_tool;
    QSlider* m_slider;
    TovaPushButton* m_reset;
};
