#pragma once

#include <QAbstractItemModel>

#include <boost/shared_ptr.hpp>

class ThumbnailRenderQueue;

namespace TOVA {
class BinClip;
class LazyClip;
class SequenceClip;
} // namespace TOVA

// The project's tree of bins, sequences and clips. The root bin is the one top-level row; the entries of a
// bin are its rows. Items point at their lazy clip nodes, which the bins own.
class BinTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;

    BinTreeModel(ThumbnailRenderQueue* queue, bool restrictedColumns, QObject* parent = nullptr);
    ~BinTreeModel() override;

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    LazyClipPtr getLazyRoot() const { return m_root; }
    boost::shared_ptr<TOVA::BinClip> getRoot() const;
    // Makes the node the root, resets the model and adds the transcode bin.
    void setLazyRoot(LazyClipPtr const& root);
    void setRoot(boost::shared_ptr<TOVA::BinClip> const& root);
    // The transcode bin below the root (added when the root has none).
    QModelIndex addTranscodeBin();

    QModelIndex getIndexById(QString const& id, QModelIndex const& parent = QModelIndex()) const;
    LazyClipPtr getItem(QModelIndex const& index) const;
    boost::shared_ptr<TOVA::SequenceClip> getSequenceItem(QModelIndex const& index) const;
    QModelIndex rootIndex() const;

    // Edits of the tree that keep the views informed; the bin is the item's parent index.
    bool insertItem(QModelIndex const& bin, int row, LazyClipPtr const& item);
    bool removeItem(QModelIndex const& index);

    void setClean(bool clean);
    bool isClean() const { return m_clean; }
    void setColorVersion(int const& version) { m_colorVersion = version; }
    int getColorVersion() const { return m_colorVersion; }
    ThumbnailRenderQueue* getThumbnailRenderQueue() const { return m_queue; }
    bool hasRestrictedColumns() const { return m_restrictedColumns; }

private:
    TOVA::LazyClip* node(QModelIndex const& index) const;
    boost::shared_ptr<TOVA::BinClip> binOf(TOVA::LazyClip* node) const;
    QModelIndex indexOfNode(LazyClipPtr const& node) const;

    ThumbnailRenderQueue* m_queue;
    bool m_restrictedColumns;
    LazyClipPtr m_root;
    int m_colorVersion = 0;
    bool m_clean = true;
};
