#pragma once

#include <QAbstractButton>
#include <QColor>

// A button that shows a colour and opens the colour chooser; owners read the colour when they need it.
class TovaColorButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TovaColorButton(QWidget* parent = nullptr);
    QColor getColor() const { return m_color; }
    // Does not repaint by itself.
    void setColor(QColor const& color) { m_color = color; }
    QSize sizeHint() const override;

public slots:
    void showColorDialog();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
