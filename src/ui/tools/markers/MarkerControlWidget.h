/*
 * Declares a widget that holds one clip, the connections to it and a borrowed source for the
 * current frame number.
 */
#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QWidget>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
class QLineEdit;
class TovaFrameNumberSource;

// The poster-frame strip: shows the viewer clip's poster frame and sets or clears it with undo.
class MarkerControlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MarkerControlWidget(QWidget* parent = nullptr);
    ~MarkerControlWidget() override;

    void connectTo(TovaFrameNumberSource* source) { m_source = source; }
    void setPosterFrame(long frame);
    void onPosterFrameChanged();

    QLineEdit* posterFrameField() const { return m_field; }

public slots:
    void onClipChanged(Clipptr_t const& clip);
    void onSetPosterFrame();
    void onClearPosterFrame();

private:
    // Not owned and null until connectTo; whoever connects a source keeps it alive while Set can
    // be clicked.
    TovaFrameNumberSource* m_source = nullptr;
    Clipptr_t m_clip;
    QLineEdit* m_field;
    // Belongs to m_clip alone and is emptied whenever that changes.
    boost::shared_ptr<BoostConnectionList> m_clipConnections;
};
