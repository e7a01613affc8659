#pragma once

#include <QWidget>

// An empty widget that holds a grid column open or fills the space below the last row.
class Spacer : public QWidget
{
public:
    explicit Spacer(int minimumHeight, QWidget* parent = nullptr) : QWidget(parent)
    {
        setMinimumHeight(minimumHeight);
    }
};
