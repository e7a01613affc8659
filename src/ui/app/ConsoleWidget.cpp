/*
 * Paints the visible slice of the console model's lines and follows its newest one. A new log line
 * travels from the model's signal through internalScheduleUpdate() to the GUI thread, where a
 * single-shot timer gathers a burst into one doUpdate(). That call moves the scroll bar, whose
 * value tells paintEvent() which line comes first.
 */
#include "ui/app/ConsoleWidget.h"

#include "core/ConsoleWindowModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

ConsoleWidget::ConsoleWidget(QWidget* parent)
    : QAbstractScrollArea(parent), m_model(ConsoleWindowModel::instance()), m_updateTimer(new QTimer(this)),
      m_lineHeight(QFontMetrics(font()).height()), m_ascent(QFontMetrics(font()).ascent()),
      m_pen(QColor("#aaaaaa"))
{
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(250);
    connect(m_updateTimer, &QTimer::timeout, this, &ConsoleWidget::doUpdate);
    // The automatic connection type queues the call when the signal is emitted from a thread other
    // than the widget's.
    connect(this, &ConsoleWidget::internalScheduleUpdate, this, &ConsoleWidget::scheduleUpdate);
    verticalScrollBar()->setPageStep(1);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_connections.add(m_model->logAdded.connect([this] { onLogAdded(); }));
}

ConsoleWidget::~ConsoleWidget()
{
    // The connected lambda captures this, so it is dropped before the members go.
    m_connections.removeAll();
}

void ConsoleWidget::onLogAdded()
{
    // Runs on the logging thread: only hand over to the GUI thread.
    emit internalScheduleUpdate();
}

void ConsoleWidget::scheduleUpdate()
{
    // A running timer is not restarted, or steady logging would put the repaint off for ever.
    // Lines at 0, 100 and 200 ms share one repaint at about 250 ms.
    if (!m_updateTimer->isActive())
        m_updateTimer->start();
}

void ConsoleWidget::doUpdate()
{
    QScrollBar* bar = verticalScrollBar();
    int const maximum = std::max(0, m_model->lineCount() - m_visibleLines);
    bar->setPageStep(m_visibleLines);
    bar->setRange(0, maximum);
    bar->setValue(maximum);
    viewport()->update();
}

void ConsoleWidget::setLogEnabled(bool enabled)
{
    m_model->setEnabled(enabled);
}

void ConsoleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setPen(m_pen);
    int const first = verticalScrollBar()->value();
    int const last = std::min(first + m_visibleLines, m_model->lineCount());
    for (int k = 0; first + k < last; ++k) {
        // The stored line keeps the logger's line end, which a single text run must not show.
        QString const text = m_model->textAt(first + k).trimmed();
        // drawText() takes the baseline, hence the ascent: with an ascent of 12 and a line height
        // of 15, row 2 is drawn at y = 42.
        painter.drawText(m_lineHeight + 10, m_ascent + k * m_lineHeight, text);
    }
}

void ConsoleWidget::resizeEvent(QResizeEvent* event)
{
    // Counts whole rows only: a height of 100 with lines of 15 gives 6.
    m_visibleLines = m_lineHeight > 0 ? viewport()->height() / m_lineHeight : 0;
    QAbstractScrollArea::resizeEvent(event);
}

void ConsoleWidget::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ConsoleWidget::setupViewport(QWidget* viewport)
{
    QAbstractScrollArea::setupViewport(viewport);
}
