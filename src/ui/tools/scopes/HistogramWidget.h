#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

class Histogram;
class QLabel;
class TovaColorSwatch;

// The histogram readout: a colour swatch and the picked point's three levels above the histogram view.
class HistogramWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HistogramWidget(QWidget* parent = nullptr);

    // Its owners connect to the view directly.
    Histogram* histogram = nullptr;

    int getHistogramViewXPos() const;
    int getHistogramViewYPos() const;
    QSize getHistogramViewSize() const;

    TovaColorSwatch* getSwatch() const { return swatch; }
    QLabel* getLabelR() const { return labelR; }
    QLabel* getLabelG() const { return labelG; }
    QLabel* getLabelB() const { return labelB; }

public slots:
    void setLabelColors(QColor const& color);
    // No point picked: the swatch and the levels as the readout starts.
    void clearLabelColors();

private:
    TovaColorSwatch* swatch = nullptr;
    QColor blankSwatch;
    QLabel* labelR = nullptr;
    QLabel* labelG = nullptr;
    QLabel* labelB = nullptr;
};
