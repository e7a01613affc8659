/*
 * Renders label texts into images once and later stamps them into the current OpenGL context at a
 * raster position. The append overloads fill a map keyed by the text, so appending a text again
 * replaces its image. The draw overloads look the text up and draw nothing when it is not there.
 */
#include "ui/tools/scopes/StaticText.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// RGBA bytes in memory order, the first row the bottom one, as glDrawPixels reads them.
QImage toGLFormat(QImage const& image)
{
    // Straight alpha, as glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) expects; four bytes a
    // pixel leave no row padding.
    return image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
}

} // namespace

StaticText::StaticText(QFont const& textFont) : font(textFont) {}

void StaticText::append(QString const& text, QRectF const& rect, QColor const& color, int flags)
{
    // The rectangle gives both the image's size and the text's place in it, so it has to start at
    // (0, 0).
    QPixmap pixmap(int(std::lround(rect.width())), int(std::lround(rect.height())));
    pixmap.fill(Qt::transparent);
    {
        // The painter must end before the pixmap is read.
        QPainter painter(&pixmap);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, flags, text);
    }
    images.insert(text, toGLFormat(pixmap.toImage()));
}

void StaticText::append(QStringList const& texts, QRectF const& rect, QColor const& color, int flags)
{
    for (QString const& text : texts)
        append(text, rect, color, flags);
}

void StaticText::append(QList<int> const& numbers, QRectF const& rect, QColor const& color, int flags)
{
    for (int number : numbers)
        append(QString::number(number), rect, color, flags);
}

void StaticText::draw(double x, double y, QString const& text) const
{
    // Read only: the labels are built on the window's thread and drawn on the waveform's.
    auto const found = images.constFind(text);
    QOpenGLContext* const context = QOpenGLContext::currentContext();
    if (found == images.constEnd() || found->isNull() || !context)
        return;
    QImage const& picture = *found;
    auto* gl = context->versionFunctions<QOpenGLFunctions_2_1>();
    if (!gl)
        return;
    // A raster position outside the view is invalid in OpenGL, and the label would then not appear
    // at all.
    gl->glRasterPos2f(GLfloat(x), GLfloat(y));
    gl->glDrawPixels(picture.width(), picture.height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.constBits());
}

void StaticText::draw(double x, double y, int number) const
{
    draw(x, y, QString::number(number));
}
