#pragma once

#include "look/ClipLookPreset.h"
#include "ui/tools/framing/FramingTypes.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QObject>
#include <QPixmap>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

class BoostConnectionList;
class BrowserThumbnailRenderJob;
class LookMemoryBank;
class ThumbnailRenderQueue;

// Renders and keeps the picture of one memory tile: the viewer's clip at the viewer's frame with the
// memory's look, 100 pixels wide and centred on black.
class LookMemoriesThumbnailHandler : public QObject
{
    Q_OBJECT
public:
    LookMemoriesThumbnailHandler(int slot, ThumbnailRenderQueue* queue, QObject* parent = nullptr);
    ~LookMemoriesThumbnailHandler() override;

    boost::signals2::signal<void(int)> thumbnailUpdated;

    QPixmap getThumbnail() const { return m_thumbnail; }
    void startRenderJob(Clipptr_t const& clip, ClipLookPresetPtr const& preset, nframe_t frame);
    void cancelExistingRenderJob();

public slots:
    void setThumbnail(const QImage& image);

private:
    int m_slot;
    ThumbnailRenderQueue* m_queue;
    QPixmap m_thumbnail;
    boost::shared_ptr<BrowserThumbnailRenderJob> m_job;
};

// The six tiles of the look memories: a thumbnail each, dragged out as a look and filled by dropped looks.
class LookMemoriesThumbnailModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LookMemoriesThumbnailModel(QObject* parent = nullptr);
    ~LookMemoriesThumbnailModel() override;

    void setMemoryBank(LookMemoryBank* bank);
    LookMemoryBank* memoryBank() const { return m_bank; }
    void setThumbnailRenderQueue(ThumbnailRenderQueue* queue) { m_queue = queue; }
    void setClip(const Clipptr_t& clip, nframe_t frame);

    void storeAt(QModelIndex const& index);
    void loadFrom(QModelIndex const& index);
    void clearAt(QModelIndex const& index);

    void generateThumbnail(int slot);
    void clearThumbnail(int slot);
    void updateThumbnail(int slot);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;
    bool dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                      QModelIndex const& parent) override;
    Qt::DropActions supportedDropActions() const override;

    // The picture a tile shows, for the views and for tests.
    QPixmap tilePixmap(int slot) const;

private:
    boost::weak_ptr<TOVA::Clip> m_clip;
    nframe_t m_frame = 0;
    LookMemoryBank* m_bank = nullptr;
    boost::shared_ptr<BoostConnectionList> m_connections;
    std::vector<boost::shared_ptr<LookMemoriesThumbnailHandler>> m_handlers;
    QPixmap m_emptyTile;
    QPixmap m_loadingTile;
    ThumbnailRenderQueue* m_queue = nullptr;
};
