#include "ui/widgets/TovaElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

TovaElidedLabel::TovaElidedLabel(QString const& text, QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    setFullText(text);
}

void TovaElidedLabel::setFullText(QString const& text)
{
    m_fullText = text;
    updateGeometry();
    elide();
}

void TovaElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    elide();
}

QSize TovaElidedLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    hint.setWidth(fontMetrics().horizontalAdvance(m_fullText) + 2 * margin() + 2);
    return hint;
}

QSize TovaElidedLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    // Room for the ellipsis alone.
    hint.setWidth(std::min(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + 2));
    return hint;
}

bool TovaElidedLabel::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || text() == m_fullText)
        return QLabel::event(event);
    QString const own = toolTip();
    QString const tip =
        own.isEmpty() || own == m_fullText ? m_fullText : m_fullText + QLatin1Char('\n') + own;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
    return true;
}

void TovaElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void TovaElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void TovaElidedLabel::elide()
{
    int const room = contentsRect().width() - 2 * margin();
    QString const shown = fontMetrics().horizontalAdvance(m_fullText) <= room
                              ? m_fullText
                              : fontMetrics().elidedText(m_fullText, m_mode, std::max(room, 0));
    if (shown != text())
        QLabel::setText(shown);
}
