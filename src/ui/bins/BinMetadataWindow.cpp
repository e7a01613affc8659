/*
 * Builds a window around one multi-clip table model and lets a chooser switch it between all the
 * clips and a single one. show() is the entry: it stores the clips, builds the widgets once, then
 * gives the clips to the model. Row filtering and export both work on the model's own column
 * table. The clip list stays as it was given, so clips removed later remain in it as invalid
 * indexes.
 */
#include "ui/bins/BinMetadataWindow.h"

#include "ui/project/MetadataExportHandler.h"
#include "ui/bins/BinMetadataFilterModel.h"
#include "ui/bins/BinMetadataTableModel.h"
#include "ui/bins/BinMetadataTableView.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/widgets/TovaContextMenuButton.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

BinMetadataWindow::BinMetadataWindow(bool restricted, QWidget* parent)
    : MetadataTableDialog(parent), m_model(new BinMetadataMultiClipTableModel(restricted, this))
{
}

void BinMetadataWindow::show(QAbstractItemModel* sourceModel, QList<QPersistentModelIndex> const& clips)
{
    // An existing view means the window is already built, so a second call does nothing.
    if (clips.isEmpty() || m_view)
        return;
    m_clips = clips;
    build(sourceModel);
    m_model->setClipIndexes(m_clips);
    MetadataTableDialog::show();
    TovaWidgetFactory::centerOnScreen(this);
}

void BinMetadataWindow::build(QAbstractItemModel* sourceModel)
{
    m_model->setSourceModel(sourceModel);
    // Closing deletes the window, so it has to be created with new, and pointers to it end there.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Metadata"));

    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    menu->addAction(tr("Edit Rows..."), this, &BinMetadataWindow::filterRows);
    menu->addSeparator();
    menu->addAction(tr("Export Metadata..."), this, &BinMetadataWindow::exportMetadata);
    TovaPushButton* menuButton = TovaContextMenuButton::create(menu, this);
    menuButton->setFocusPolicy(Qt::NoFocus);

    m_chooser = new QComboBox(this);
    // The data -1 stands for all clips; every other entry carries its position in m_clips. With
    // three clips, the entry at position 2 carries 1.
    if (m_clips.size() > 1)
        m_chooser->addItem(tr("Multiple Clips (see below)"), -1);
    for (int i = 0; i < m_clips.size(); ++i) {
        QModelIndex const clip = m_clips[i];
        // The name is read from column 0 of the clip's row, whichever column the stored index
        // points to.
        m_chooser->addItem(sourceModel ? sourceModel->index(clip.row(), 0, clip.parent()).data().toString()
                                       : QString(),
                           i);
    }
    // Connected after the entries are in, since adding the first one changes the current index and
    // would call onClipChanged() too early.
    connect(m_chooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BinMetadataWindow::onClipChanged);

    buildTable(m_model, m_model->getRows(), QStringLiteral("BinMetadataWindowView"));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_chooser, 1);
    top->addWidget(menuButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top);
    layout->addWidget(m_search);
    layout->addWidget(m_view);
    m_search->setFocus();
}

void BinMetadataWindow::filterRows()
{
    // The dialog gets the same column table the model reads, so nothing is copied back; the view
    // only needs its row visibility renewed.
    BrowserTableColumnsDialog dialog(m_model->getRows());
    if (dialog.exec() == QDialog::Accepted)
        updateRowVisibility();
}

void BinMetadataWindow::onClipChanged(int entry)
{
    int const chosen = m_chooser ? m_chooser->itemData(entry).toInt() : -1;
    // The entry's data decides, not its position, which is shifted by one when the entry for all
    // clips is present.
    if (chosen < 0)
        m_model->setClipIndexes(m_clips);
    else if (chosen < m_clips.size())
        m_model->setClipIndex(m_clips[chosen]);
}

void BinMetadataWindow::exportMetadata()
{
    auto const* bins = qobject_cast<BinTreeModel const*>(m_model->sourceModel());
    if (!bins)
        return;
    QList<BinTreeModel::LazyClipPtr> clips;
    // A clip that left the project leaves an invalid index, which the bins would read as their root.
    for (QPersistentModelIndex const& each : m_clips)
        if (each.isValid())
            if (BinTreeModel::LazyClipPtr const clip = bins->getClip(each))
                clips.append(clip);
    if (clips.isEmpty()) {
        // The clips may have left the project while the window stayed open.
        TovaWidgetFactory::showMessageBox(QStringLiteral("None of the clips shown in this window is in the project "
                                                         "any more; there is nothing to export."),
                                          QStringLiteral("Metadata Export Error"), this);
        return;
    }
    MetadataExportHandler handler;
    // Exports every valid clip of the window, even if the chooser shows a single one, and hands
    // over the whole column list.
    handler.exportMetadata(clips, m_model->getRows()->getAll());
}
