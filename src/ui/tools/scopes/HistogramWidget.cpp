/*
 * Lays out a colour readout centred above a histogram view and updates the readout on request.
 * setLabelColors() shows a colour in the swatch and as three numbers, and clearLabelColors()
 * returns both to their initial state. The histogram itself is not touched by either, so a caller
 * has to update it separately.
 */
#include "ui/tools/scopes/HistogramWidget.h"

#include "ui/tools/scopes/Histogram.h"
#include "ui/widgets/TovaColorSwatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

HistogramWidget::HistogramWidget(QWidget* parent) : QWidget(parent)
{
    histogram = new Histogram(this);
    histogram->setContentsMargins(0, 0, 0, 0);
    histogram->setMinimumSize(100, 100);

    auto* rgbControl = new QWidget(this);
    auto* rgbLayout = new QHBoxLayout(rgbControl);
    rgbLayout->setContentsMargins(0, 0, 0, 0);
    // Three numbers side by side read as one without room between them.
    rgbLayout->setSpacing(6);
    rgbLayout->addStretch();
    swatch = new TovaColorSwatch(rgbControl);
    swatch->setObjectName(QStringLiteral("rgbSwatch"));
    // Remembered before a colour is set, so that clearLabelColors() can restore it.
    blankSwatch = swatch->getColor();
    rgbLayout->addWidget(swatch);
    // Looping over the addresses of the members lets one body create and store the three labels.
    for (QLabel** label : {&labelR, &labelG, &labelB}) {
        // Empty until a point of the picture is read: a made-up value would read as a colour.
        *label = new QLabel(rgbControl);
        (*label)->setObjectName(QStringLiteral("rgbLabel"));
        (*label)->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        rgbLayout->addWidget(*label);
    }
    rgbLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    top->addWidget(rgbControl);
    top->addStretch();
    layout->addLayout(top);
    // The stretch factor gives spare height to the histogram instead of the readout.
    layout->addWidget(histogram, 1);
}

void HistogramWidget::setLabelColors(QColor const& color)
{
    swatch->setColor(color);
    // The conversion cuts off the fraction: a component of 0.5 gives 127.5 and shows as 127.
    labelR->setText(QStringLiteral("%1").arg(int(color.redF() * 255)));
    labelG->setText(QStringLiteral("%1").arg(int(color.greenF() * 255)));
    labelB->setText(QStringLiteral("%1").arg(int(color.blueF() * 255)));
}

void HistogramWidget::clearLabelColors()
{
    swatch->setColor(blankSwatch);
    for (QLabel* label : {labelR, labelG, labelB})
        label->clear();
}

// The position is relative to this widget; -1 stands for no view.
int HistogramWidget::getHistogramViewXPos() const
{
    return histogram ? histogram->x() : -1;
}

int HistogramWidget::getHistogramViewYPos() const
{
    return histogram ? histogram->y() : -1;
}

QSize HistogramWidget::getHistogramViewSize() const
{
    return histogram ? histogram->size() : QSize();
}
