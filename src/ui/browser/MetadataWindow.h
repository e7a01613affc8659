#pragma once

#include "ui/bins/MetadataTableDialog.h"

#include <QList>
#include <QStringList>

#include <boost/shared_ptr.hpp>

class MetadataWindowMultiClipTableModel;
class QComboBox;
namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The file browser's non-modal metadata window: the metadata of one or several clips as (name, value)
// rows, one clip at a time or all at once. Edits go straight to the clips.
class MetadataWindow : public MetadataTableDialog
{
    Q_OBJECT
public:
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    MetadataWindow(bool restricted, QWidget* parent = nullptr);

    MetadataWindowMultiClipTableModel* model() const { return m_model; }
    QComboBox* clipChooser() const { return m_chooser; }

public slots:
    void showClips(QStringList const& paths);
    void showClips(QList<LazyClipPtr> const& clips);
    void setClip(Clipptr_t const& clip);
    void filterRows();
    void onClipChanged(int entry);

private:
    void initUi(QList<LazyClipPtr> const& clips);

    MetadataWindowMultiClipTableModel* m_model;
    QComboBox* m_chooser = nullptr;
    QList<LazyClipPtr> m_clips;
};
