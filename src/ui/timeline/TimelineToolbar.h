#pragma once

#include <QWidget>

class QSlider;
class TimelineToolDropDown;

// The strip with the zoom sliders, the slug-drag and split buttons and the tool selector. It lays out the
// window's sliders and selector and becomes their parent.
class TimelineToolbar : public QWidget
{
    Q_OBJECT
public:
    TimelineToolbar(TimelineToolDropDown* tools, QSlider* widthSlider, QSlider* heightSlider,
                    QWidget* parent = nullptr);

signals:
    void addSlugClicked();
    void splitButtonClicked();
};
