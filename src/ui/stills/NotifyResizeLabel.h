#pragma once

#include <QLabel>

namespace plx::still_sequence {

// A label that reports its new size; the dialog's mini view renders to fit it.
class NotifyResizeLabel : public QLabel
{
    Q_OBJECT
public:
    // Starts without text or parent: its owner puts it in a layout and sets its pixmap.
    NotifyResizeLabel(QString const& text = {}, QWidget* parent = nullptr);

signals:
    void sizeChanged(int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace plx::still_sequence
