#pragma once

#include <QGraphicsPixmapItem>
#include <QMap>
#include <QObject>

// A two-state picture button inside a graphics scene.
class CheckableImageButtonItem : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT
public:
    CheckableImageButtonItem(QPixmap const& unchecked, QPixmap const& checked,
                             QGraphicsItem* parent = nullptr);
    bool isChecked() const { return m_checked; }
    // Emits toggled() even when the state does not change.
    void setChecked(bool checked);

signals:
    void toggled(bool checked);
    void clicked(bool checked);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QMap<bool, QPixmap> m_pixmaps;
    bool m_checked = false;
};
