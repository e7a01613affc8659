#include "ui/bins/BinMetadataWindow.h"

#include "project/ui/MetadataExportHandler.h"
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

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcutEvent>
#include <QVBoxLayout>

BinMetadataWindow::BinMetadataWindow(bool restricted, QWidget* parent)
    : TovaDialog(parent), m_model(new BinMetadataMultiClipTableModel(restricted, this))
{
    setModal(false);
}

void BinMetadataWindow::show(QAbstractItemModel* sourceModel, QList<QPersistentModelIndex> const& clips)
{
    if (clips.isEmpty() || m_view)
        return;
    m_clips = clips;
    build(sourceModel);
    m_model->setClipIndexes(m_clips);
    TovaDialog::show();
    TovaWidgetFactory::centerOnScreen(this);
}

void BinMetadataWindow::build(QAbstractItemModel* sourceModel)
{
    m_model->setSourceModel(sourceModel);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Metadata"));

    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    menu->addAction(tr("Edit Rows..."), this, &BinMetadataWindow::filterRows);
    menu->addSeparator();
    menu->addAction(tr("Export Metadata..."), this, &BinMetadataWindow::exportMetadata);
    TovaPushButton* menuButton = TovaContextMenuButton::create(menu, this);
    menuButton->setFocusPolicy(Qt::NoFocus);

    m_chooser = new QComboBox(this);
    if (m_clips.size() > 1)
        m_chooser->addItem(tr("Multiple Clips (see below)"), -1);
    for (int i = 0; i < m_clips.size(); ++i) {
        QModelIndex const clip = m_clips[i];
        m_chooser->addItem(sourceModel ? sourceModel->index(clip.row(), 0, clip.parent()).data().toString()
                                       : QString(),
                           i);
    }
    connect(m_chooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BinMetadataWindow::onClipChanged);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Type to search"));

    m_filter = new BinMetadataFilterModel(this);
    m_filter->setSourceModel(m_model);
    m_filter->setRows(m_model->getRows());
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);

    m_view = new BinMetadataTableView(this);
    m_view->setObjectName(QStringLiteral("BinMetadataWindowView"));
    m_view->setAlternatingRowColors(true);
    m_view->setModel(m_filter);
    m_view->setItemDelegate(new TovaNoFocusItemDelegate(m_view));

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
    BrowserTableColumnsDialog dialog(m_model->getRows());
    if (dialog.exec() == QDialog::Accepted)
        updateRowVisibility();
}

void BinMetadataWindow::updateRowVisibility()
{
    if (m_search)
        m_search->clear();
    if (m_filter)
        m_filter->recalculate();
}

void BinMetadataWindow::onClipChanged(int entry)
{
    int const chosen = m_chooser ? m_chooser->itemData(entry).toInt() : -1;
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
    for (QPersistentModelIndex const& each : m_clips)
        if (BinTreeModel::LazyClipPtr const clip = bins->getClip(each))
            clips.append(clip);
    if (clips.isEmpty())
        return;
    MetadataExportHandler handler;
    handler.exportMetadata(clips, m_model->getRows()->getAll());
}

void BinMetadataWindow::copyToClipboard(bool withNames)
{
    if (!m_view)
        return;
    QModelIndexList const selected = m_view->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QString text;
    for (QModelIndex const& each : selected) {
        QModelIndex const cell = m_filter->mapToSource(each);
        if (withNames)
            text += m_model->index(cell.row(), 0).data().toString() + QLatin1Char('\t');
        text += cell.data().toString() + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

bool BinMetadataWindow::handleKey(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool BinMetadataWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        break;
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            handleKey(Qt::Key_Escape);
            return true;
        }
        break;
    case QEvent::Shortcut: {
        QKeySequence const keys = static_cast<QShortcutEvent*>(event)->key();
        if (keys.count() > 0 && keys[0] == Qt::Key_Escape && handleKey(Qt::Key_Escape))
            return true;
        break;
    }
    case QEvent::Hide:
        setProperty("last_pos", pos());
        break;
    case QEvent::Show:
        move(property("last_pos").toPoint());
        break;
    default:
        break;
    }
    return TovaDialog::event(event);
}

void BinMetadataWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        copyToClipboard(false);
        return;
    }
    TovaDialog::keyPressEvent(event);
}

void BinMetadataWindow::contextMenuEvent(QContextMenuEvent* event)
{
    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Copy"), this, [this] { copyToClipboard(false); });
    menu->addAction(tr("Copy With Headers"), this, [this] { copyToClipboardWithHeaders(); });
    menu->popup(event->globalPos());
}
