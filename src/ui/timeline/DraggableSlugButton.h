#pragma once

#include "ui/widgets/TovaPushButton.h"

class QMimeData;

// The toolbar button that drags a new empty slug onto a track.
class DraggableSlugButton : public TovaPushButton
{
    Q_OBJECT
public:
    DraggableSlugButton(QString const& mimeType, QWidget* parent = nullptr);
    ~DraggableSlugButton() override;

    // What the drag carries: the button's format with no data.
    QMimeData* makeDragData() const;
    // The slug tile painted nine times over, so its half-transparent pixels show strongly under the pointer.
    static QPixmap makeDragPixmap();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString m_mimeType;
};
