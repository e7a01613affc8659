/*
 * Keeps the whole text in m_fullText and gives the base label only as much of it as fits. New
 * text, another elide mode, a resize and a font or style change all lead to elide(), which starts
 * again from the whole text, so a widened label gets its cut part back.
 */
#include "ui/widgets/TovaElidedLabel.h"

#include "ui/widgets/TovaTextMetrics.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

TovaElidedLabel::TovaElidedLabel(QString const& text, QWidget* parent) : QLabel(parent)
{
    // Preferred lets a layout shrink the label below its size hint, down to minimumSizeHint().
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    setFullText(text);
}

void TovaElidedLabel::setFullText(QString const& text)
{
    m_fullText = text;
    // The size hint depends on the whole text, so the layout must ask again even if the shown text
    // stays the same.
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
    hint.setWidth(TovaTextMetrics::size(font(), m_fullText, devicePixelRatioF()).width() + 2 * margin() + 2);
    return hint;
}

QSize TovaElidedLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    // Room for the ellipsis alone.
    hint.setWidth(
        std::min(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + 2));
    return hint;
}

bool TovaElidedLabel::event(QEvent* event)
{
    // Text that is shown whole leaves the tool tip to the base class.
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
    // Measured as drawn: a scaled screen's hinted glyphs may be wider than the font's logical metrics.
    int const room = contentsRect().width() - 2 * margin();
    auto const width = [this](QString const& text) {
        return TovaTextMetrics::size(font(), text, devicePixelRatioF()).width();
    };
    QString shown = m_fullText;
    if (width(m_fullText) > room) {
        int limit = std::max(room, 0);
        do {
            shown = fontMetrics().elidedText(m_fullText, m_mode, limit);
            // The overshoot comes off the limit: with room for 100, a result 103 wide makes the
            // next try use 97. The step of at least 1 makes the loop end.
            limit -= std::max(1, width(shown) - room);
        } while (!shown.isEmpty() && width(shown) > room && limit > 0);
        if (width(shown) > room)
            shown.clear();
    }
    if (shown != text())
        QLabel::setText(shown);
}
