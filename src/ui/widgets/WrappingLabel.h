#pragma once

#include <QLabel>

// A word-wrapped label whose height follows its text at the width it is given, as its least height. A box
// layout takes a nested part's height for width at every part's preferred height, so a wrapped label
// there made its whole row and window as tall as the parts prefer, on a laptop's screen too; this one
// tells the layout a plain least height instead, and layouts above it keep their own least heights.
class WrappingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The height of the text's lines at the label's width.
    int linesHeight() const;

    // The height the hints last reported, so that a new width that changes it asks for a new layout.
    mutable int m_reportedHeight = -1;
};
