/*
 * Animates a busy indicator by stepping through a sprite sheet on a timer, with frame 0 meaning at
 * rest.
 */
#include "ui/widgets/SpinWheel.h"

#include "ui/widgets/PixmapCache.h"

#include <QPainter>
#include <QTimer>

namespace {

int const Cell = 22;
int const Columns = 8;
int const LastFrame = 31;

} // namespace

SpinWheel::SpinWheel(QWidget* parent)
    : QWidget(parent), m_timer(new QTimer(this)),
      m_sprites(PixmapCache::get(QStringLiteral(":/images/file_browser/spin_wheel"), QString()))
{
    setFixedSize(Cell, Cell);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &SpinWheel::onTimer);
}

void SpinWheel::startSpinning()
{
    // Steps at once, so the wheel appears without waiting for the first tick.
    ++m_frame;
    if (m_frame > LastFrame) {
        m_frame = 1;
    }
    update();
    m_timer->start();
}

void SpinWheel::stopSpinning()
{
    m_timer->stop();
    m_frame = 0;
    update();
}

void SpinWheel::onTimer()
{
    m_frame = m_frame >= LastFrame ? 1 : m_frame + 1;
    update();
}

void SpinWheel::paintEvent(QPaintEvent*)
{
    if (m_frame == 0) {
        return;
    }
    QPainter painter(this);
    // Frames run row by row: frame 10 is column 2, row 1, so its cell starts at (44, 22). Cell 0
    // is skipped.
    QRect const source((m_frame % Columns) * Cell, (m_frame / Columns) * Cell, Cell, Cell);
    painter.drawPixmap(QPoint(0, 0), m_sprites, source);
}
