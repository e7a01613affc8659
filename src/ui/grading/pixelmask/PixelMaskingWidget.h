#pragma once

#include <QItemSelection>
#include <QPointF>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class QLabel;
class QPushButton;
class PixelMaskingTableModel;
class PixelMaskingTableView;
class TovaPushButton;

namespace TOVA {
class Clip;
} // namespace TOVA

// The pixel masking panel: switches the viewer into masking mode when the clip and settings allow it,
// shows the pixel under the pointer, lists the clip's masks and stores and recalls the camera preset.
class PixelMaskingWidget : public QWidget
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    explicit PixelMaskingWidget(QWidget* parent = nullptr);

    // The first argument is not used; the second is the viewer's scene widget.
    void connectTo(QObject* unused, QObject* sceneWidget);

    PixelMaskingTableModel* model() const { return m_model; }
    PixelMaskingTableView* view() const { return m_view; }

public slots:
    void updateCurrentPosition(QPointF const& pos);
    void onSetPixelMaskingCheckboxEnabled(bool enable);
    void setClipViewer(Clipptr_t const& viewerClip);
    void turnOffPixelMaskEditing();
    void checkEnablePixelMasking(bool pmEnabled, bool k7qclipLoaded, bool isColor, bool hasPin,
                                 bool validResolution, bool thrummIsOff, bool validCrop, bool validFit,
                                 bool validFlip, bool validRotation);
    void onSelectionChanged(QItemSelection const& selected, QItemSelection const& deselected);
    void removeSelectedPixelMasks();
    void setButtonsEnabled();

signals:
    void enablePixelMasking(bool enable);
    void refreshCurrentVideoWindowFrame();

private:
    TovaPushButton* m_editingButton;
    QLabel* m_position;
    QLabel* m_cameraPin;
    QLabel* m_resolution;
    TovaPushButton* m_removeButton;
    TovaPushButton* m_storeButton;
    TovaPushButton* m_recallButton;
    PixelMaskingTableModel* m_model;
    PixelMaskingTableView* m_view;
};
