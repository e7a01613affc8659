#pragma once

#include <QWidget>

class QSlider;
class StillFilmstripView;

// The stills strip's Send menu, snapshot button and zoom slider.
class StillFilmstripToolbar : public QWidget
{
    Q_OBJECT
public:
    StillFilmstripToolbar(StillFilmstripView* strip, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }

signals:
    void zoomRequested(int zoom);

public slots:
    void onSliderMoved(int value);

private:
    QSlider* m_slider = nullptr;
};
