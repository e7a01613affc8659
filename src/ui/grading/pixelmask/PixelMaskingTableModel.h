#pragma once

#include <QAbstractTableModel>
#include <QPointF>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
} // namespace TOVA

namespace K7Q {
struct PixelMask;
using PixelMaskPtr = boost::shared_ptr<PixelMask>;
} // namespace K7Q

// The pixel masks of the clip in the viewer, the one place where they are edited. It keeps no copy: every
// query reads the clip's own list, and every change goes through an undo command.
class PixelMaskingTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PixelMaskingTableModel(QObject* parent = nullptr);

    void setViewerClip(boost::shared_ptr<TOVA::Clip> const& clip);
    boost::shared_ptr<TOVA::Clip> getViewerClip() const { return m_viewerClip; }

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

    // The camera preset of a clip: "<PIN>_<width>x<height>", empty when the clip has no usable key.
    static QString getCameraIdResolutionString(boost::shared_ptr<TOVA::Clip> const& clip);
    bool pixelMaskPresetExists(boost::shared_ptr<TOVA::Clip> const& clip) const;
    bool writeCameraPixelMasksToFile(QString const& path);
    void readCameraPixelMasksFromFile(QString const& path);

    // What the commands call; the clip is the command's own, which need not be in the viewer any more.
    void internalUpdatePixelMask(boost::shared_ptr<TOVA::Clip> const& clip, K7Q::PixelMaskPtr const& mask);
    void internalAddPixelMask(boost::shared_ptr<TOVA::Clip> const& clip, K7Q::PixelMaskPtr const& mask);
    void internalRemovePixelMask(boost::shared_ptr<TOVA::Clip> const& clip, K7Q::PixelMaskPtr const& mask);

public slots:
    void addPixelMask(QPointF const& position);
    void addPixelMask(K7Q::PixelMaskPtr const& pixelMask);
    void removePixelMasks(QModelIndexList const& indexes);
    void enablePixelMaskChecked(int row, bool isChecked);
    void saveCameraPixelMasks();
    void loadCameraPixelMasks();
    void refreshCurrentFrame();

signals:
    void refreshCurrentVideoWindowFrame();
    void enableLoadPresetButton(bool enable);

private:
    K7Q::PixelMaskPtr maskAt(int row) const;

    boost::shared_ptr<TOVA::Clip> m_viewerClip;
};
