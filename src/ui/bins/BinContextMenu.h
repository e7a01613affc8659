#pragma once

#include "ui/viewer/ModeSettings.h"

#include <QList>
#include <QModelIndex>
#include <QObject>

#include <boost/shared_ptr.hpp>

class BinTreeModel;
class QAbstractProxyModel;
class QAction;
class QMenu;
class QWidget;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The right-click menu of a bin: one fixed set of actions, put into a fresh menu each time with the
// entries that fit the clicked item, the selection count and the workspace mode. Choosing one emits a
// signal; the bin browser that owns the object does the work.
class BinContextMenu : public QObject
{
    Q_OBJECT
public:
    explicit BinContextMenu(QWidget* parent = nullptr);
    ~BinContextMenu() override;

    // Runs a menu at the cursor; the chosen entry's signal has been handled when this returns.
    virtual void exec(boost::shared_ptr<TOVA::LazyClip> const& clip, QModelIndex const& index,
                      int selectedCount);
    // A view's right click on `viewIndex` (of the proxy over the bin model): the menu for that item, or
    // for empty space; ignored while a menu this view opened still runs.
    static void execFor(BinContextMenu* menu, BinTreeModel* model, QAbstractProxyModel const* proxy,
                        QModelIndex const& viewIndex, int selectedCount, bool& running);
    void populateMenu(QMenu& menu, boost::shared_ptr<TOVA::LazyClip> const& clip, int selectedCount);
    QModelIndex getRightClickedIndex() const { return m_rightClickedIndex; }
    void setModeBinContextMenu(ModeSettings const& mode) { m_mode = int(mode); }
    int mode() const { return m_mode; }

    // The action with this text (the first one for a repeated text); for the views' shortcuts and tests.
    QAction* action(QString const& text) const;
    QList<QAction*> labelActions() const { return m_labelActions; }
    QList<QAction*> ratingActions() const { return m_ratingActions; }

signals:
    void stillSequenceEditorRequested();
    void metadataWindowRequested();
    void showInFolderRequested();
    void deleteRequested();
    void saveToVmkRequested();
    void reloadVmkRequested();
    void showVmkInFolderRequested();
    void attachAudioRequested();
    void copyAudioMetadataRequested();
    void clearAttachedAudioRequested();
    void openInPlayerRequested();
    void duplicateRequested();
    void copyToTimelineRequested();
    void make3dRequested();
    void make3dFromFilenamesRequested();
    void setActiveEyeLeftRequested();
    void setActiveEyeRightRequested();
    void selectAllRequested();
    void selectNoneRequested();
    void clearInOutPointsRequested();
    void newBinRequested();
    void newSequenceRequested();
    void renameRequested();
    void openTimelineRequested();
    void sortByRequested();
    void labelRequested(int label);
    void reconnectRequested();
    void ratingRequested(int rating);
    void findDuplicatesRequested();
    void openInAfterEffectsRequested();
    void openInPremiereRequested();
    void openInLightroomRequested();
    void openInPhotoshopRequested();
    void changeFrameRateRequested();
    void changeOlpfRequested();
    void duospanNoneRequested();
    void duospan0123Requested();
    void duospan1032Requested();
    void duospan1234Requested();
    void duospan2143Requested();
    void generateQTWrappersRequested();

public slots:
    void onLabelSelected();
    void onRatingSelected();

private:
    QAction* make(QString const& text, void (BinContextMenu::*signal)(), QKeySequence const& shortcut);
    void populateSequence(QMenu& menu);
    void populateBin(QMenu& menu);
    void populateClip(QMenu& menu, boost::shared_ptr<TOVA::LazyClip> const& clip, int selectedCount);
    QMenu* addLabelAndRating(QMenu& menu, bool enabled);

    QModelIndex m_rightClickedIndex;
    QList<QAction*> m_actions;
    QList<QAction*> m_labelActions;
    QList<QAction*> m_ratingActions;
    int m_mode = 0;
};
