#pragma once

#include <QLabel>

// A one-line label that gives way in a crowded row: it asks for room for its whole text but takes less,
// and then shows the text cut at the right with an ellipsis. The whole text stays readable as fullText(),
// and the tool tip of a cut label shows it above the label's own tip.
class TovaElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TovaElidedLabel(QString const& text = QString(), QWidget* parent = nullptr);

    void setFullText(QString const& text);
    // Where the text gives way; a path keeps its start and its end (Qt::ElideMiddle).
    void setElideMode(Qt::TextElideMode mode);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_fullText;
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
