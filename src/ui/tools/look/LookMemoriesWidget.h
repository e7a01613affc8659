#pragma once

#include "ui/tools/look/LookMemoriesThumbnailModel.h"

#include <QListView>
#include <QModelIndex>
#include <QObject>
#include <QWidget>

class LookMemoryBank;
class ThumbnailRenderQueue;

// The context menu of a memory tile: store the viewer's look into it or paste it into the viewer.
class LookMemoriesContextMenu : public QObject
{
    Q_OBJECT
public:
    LookMemoriesContextMenu(LookMemoriesThumbnailModel* model, QObject* parent = nullptr);

    // Runs the menu at the cursor; a second call while it is open does nothing.
    void exec(QModelIndex const& index);

public slots:
    void storeSelected();
    void loadSelected();
    void clearSelected();
    void clearAll();

private:
    QModelIndex indexOfSender() const;

    LookMemoriesThumbnailModel* m_model;
    bool m_busy = false;
};

// The strip of six tiles.
class LookMemoriesThumbnailView : public QListView
{
    Q_OBJECT
public:
    explicit LookMemoriesThumbnailView(QWidget* parent = nullptr);

    void setContextMenu(LookMemoriesContextMenu* menu) { m_menu = menu; }
    void keyboardSearch(QString const& search) override;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LookMemoriesContextMenu* m_menu = nullptr;
};

// The look memories panel: Alt-click stores the viewer's look into a tile, Ctrl-click pastes a tile's look.
class LookMemoriesWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LookMemoriesWidget(QWidget* parent = nullptr);

    void setMemoryBank(LookMemoryBank* bank) { m_model->setMemoryBank(bank); }
    void setThumbnailRenderQueue(ThumbnailRenderQueue* queue) { m_model->setThumbnailRenderQueue(queue); }

    LookMemoriesThumbnailModel* model() const { return m_model; }
    LookMemoriesThumbnailView* view() const { return m_view; }
    LookMemoriesContextMenu* contextMenu() const { return m_menu; }

public slots:
    void setClip(const Clipptr_t& clip, nframe_t frame) { m_model->setClip(clip, frame); }
    void onClicked(QModelIndex index);

private:
    LookMemoriesThumbnailModel* m_model;
    LookMemoriesThumbnailView* m_view;
    LookMemoriesContextMenu* m_menu;
};
