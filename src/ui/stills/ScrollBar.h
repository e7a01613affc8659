#pragma once

#include <QScrollBar>

namespace plx::still_sequence {

// The still-sequence view's vertical scroll bar: mouse events go straight to its own handlers.
class ScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit ScrollBar(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

} // namespace plx::still_sequence
