#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

// Label texts rendered once into images in OpenGL's byte order, rows bottom-up, and drawn with raster
// operations through the current context.
class StaticText
{
public:
    explicit StaticText(QFont const& font);

    void append(QString const& text, QRectF const& rect, QColor const& color, int flags);
    void append(QStringList const& texts, QRectF const& rect, QColor const& color, int flags);
    void append(QList<int> const& numbers, QRectF const& rect, QColor const& color, int flags);

    void draw(double x, double y, QString const& text) const;
    void draw(double x, double y, int number) const;

    QImage image(QString const& text) const { return images.value(text); }

private:
    QMap<QString, QImage> images;
    QFont font;
};
