#pragma once

#include <QGridLayout>

// The grid of an effect editor's property rows: never narrower than 374 pixels in its size hint.
class GridLayoutMinWidth : public QGridLayout
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 374;

    using QGridLayout::QGridLayout;
    QSize sizeHint() const override;
};
