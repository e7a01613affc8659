/*
 * Shows the metadata of one or more clips as a searchable table of names and values, and lets the
 * user edit and copy it. The models turn the columns of a bin table into rows and read each value
 * through a LazyClip made for the call. The multi-clip model falls back on its base class whenever
 * m_clips is empty, which is how it shows a single clip. The window builds its widgets in show(),
 * puts a filter model between model and view, and switches between all clips and one through the
 * chooser.
 */
#include "ui/timeline/TimelineMetadataWindow.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/bins/model/BinMetadataCommands.h"
#include "ui/bins/model/BinTableColumns.h"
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

#include <boost/make_shared.hpp>

namespace {

// Stands for differing values, and is also recognised in setData() so that it is not written to
// the clips.
QString const MultipleValues = QStringLiteral("<multiple values>");

boost::shared_ptr<TOVA::LazyClip> holding(boost::shared_ptr<TOVA::Clip> const& clip)
{
    return boost::make_shared<TOVA::LazyClip>(clip, 0);
}

// Other roles, such as fonts or colours, get an empty value without asking the column.
bool answered(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole;
}

} // namespace

TimelineMetadataTableModel::TimelineMetadataTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_rows(boost::make_shared<BinTableColumns>(false))
{
}

TimelineMetadataTableModel::~TimelineMetadataTableModel() = default;

void TimelineMetadataTableModel::setClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    beginResetModel();
    m_clip = clip;
    endResetModel();
}

boost::shared_ptr<BrowserTableColumn> TimelineMetadataTableModel::getRow(QModelIndex const& index) const
{
    return index.isValid() ? m_rows->get(index.row()) : boost::shared_ptr<BrowserTableColumn>();
}

int TimelineMetadataTableModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows->size();
}

int TimelineMetadataTableModel::columnCount(QModelIndex const&) const
{
    return 2;
}

QVariant TimelineMetadataTableModel::data(QModelIndex const& index, int role) const
{
    boost::shared_ptr<BrowserTableColumn> const row = getRow(index);
    if (!answered(role) || !row)
        return {};
    if (index.column() == 0)
        return row->name();
    // Without a clip the names still show and the values stay empty.
    if (!m_clip)
        return {};
    boost::shared_ptr<TOVA::LazyClip> const lazy = holding(m_clip);
    return row->data(*lazy, role);
}

// The edit goes through a command instead of straight to the column. True means the command was
// handed the value, not that the column took it.
bool TimelineMetadataTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!index.isValid())
        return false;
    boost::shared_ptr<BrowserTableColumn> const row = m_rows->get(index.row());
    if (!row || !m_clip)
        return false;
    BinMetadataCommands::SetDataCommand::execute(row, holding(m_clip), value, role, index, this);
    return true;
}

QVariant TimelineMetadataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return {};
    return section == 0 ? QStringLiteral("Name") : QStringLiteral("Value");
}

// Names are enabled but neither selectable nor editable, so a selection made by the user holds
// value cells. An invalid index has column -1, finds no row and gets no flags.
Qt::ItemFlags TimelineMetadataTableModel::flags(QModelIndex const& index) const
{
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    boost::shared_ptr<BrowserTableColumn> const row = getRow(index);
    return row && m_clip ? row->flags() : Qt::NoItemFlags;
}

TimelineMetadataMultiClipTableModel::~TimelineMetadataMultiClipTableModel() = default;

void TimelineMetadataMultiClipTableModel::setClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    m_clips.clear();
    TimelineMetadataTableModel::setClip(clip);
}

// A list of one goes to the single-clip setter, which empties m_clips. So m_clips never holds
// exactly one clip, and its being empty marks the single-clip mode.
void TimelineMetadataMultiClipTableModel::setClip(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    if (clips.size() == 1) {
        setClip(clips.front());
        return;
    }
    beginResetModel();
    m_clips = clips;
    endResetModel();
}

// Compares each clip's value with the first and stops at the first difference: "A", "A", "B" gives
// the placeholder at the third clip, "A", "A" gives "A".
QVariant TimelineMetadataMultiClipTableModel::data(QModelIndex const& index, int role) const
{
    boost::shared_ptr<BrowserTableColumn> const row = getRow(index);
    if (!answered(role) || !row)
        return {};
    if (index.column() == 0)
        return row->name();
    if (m_clips.isEmpty())
        return TimelineMetadataTableModel::data(index, role);
    QVariant first;
    // A flag is needed because the first value may itself be an invalid QVariant, which could not
    // be told from having none yet.
    bool held = false;
    for (boost::shared_ptr<TOVA::Clip> const& clip : m_clips) {
        boost::shared_ptr<TOVA::LazyClip> const lazy = holding(clip);
        QVariant const value = row->data(*lazy, role);
        if (!held) {
            first = value;
            held = true;
        } else if (value != first) {
            return MultipleValues;
        }
    }
    return first;
}

bool TimelineMetadataMultiClipTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    // The edit role also returns the placeholder, so an editor closed unchanged hands it back;
    // without this test it would overwrite the values of the clips.
    if (index.column() == 0 || value.toString() == MultipleValues)
        return false;
    boost::shared_ptr<BrowserTableColumn> const row = getRow(index);
    if (!row)
        return false;
    if (m_clips.isEmpty())
        return TimelineMetadataTableModel::setData(index, value, role);
    // Several clips are written directly, without SetDataCommand, so dataChanged is emitted here.
    // The loop ends at the first clip whose column refuses the value.
    for (boost::shared_ptr<TOVA::Clip> const& clip : m_clips) {
        boost::shared_ptr<TOVA::LazyClip> const lazy = holding(clip);
        if (!row->setData(*lazy, value, role))
            return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TimelineMetadataMultiClipTableModel::flags(QModelIndex const& index) const
{
    if (m_clips.isEmpty())
        return TimelineMetadataTableModel::flags(index);
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    boost::shared_ptr<BrowserTableColumn> const row = getRow(index);
    return row ? row->flags() : Qt::NoItemFlags;
}

TimelineMetadataWindow::TimelineMetadataWindow(QWidget* parent)
    : QFrame(parent, Qt::Tool), m_model(new TimelineMetadataMultiClipTableModel(this))
{
}

// Call it once for a window: build() creates the widgets and the layout, and closing deletes the
// window. m_clips must be set before build(), which fills the chooser from it.
void TimelineMetadataWindow::show(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    if (clips.isEmpty())
        return;
    m_clips = clips;
    build();
    m_model->setClip(clips);
    QFrame::show();
    TovaWidgetFactory::centerOnScreen(this);
}

void TimelineMetadataWindow::build()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Metadata"));
    TovaMenu* const menu = new TovaMenu(this);
    connect(menu->addAction(QStringLiteral("Edit Rows...")), &QAction::triggered, this,
            &TimelineMetadataWindow::filterRows);
    TovaPushButton* const menuButton = TovaContextMenuButton::create(menu, nullptr);
    menuButton->setFocusPolicy(Qt::NoFocus);

    m_chooser = new QComboBox;
    // The entry data is a position in m_clips, with -1 for all clips. For three clips, entry 0
    // holds -1 and entry 1 holds 0.
    if (m_clips.size() > 1)
        m_chooser->addItem(QStringLiteral("Multiple Clips (see below)"), -1);
    for (int i = 0; i < m_clips.size(); ++i)
        m_chooser->addItem(m_clips.at(i) ? m_clips.at(i)->base_name() : QString(), i);
    // Connected after the filling, since the first addItem() already changes the current index and
    // would call onClipChanged().
    connect(m_chooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TimelineMetadataWindow::onClipChanged);
    QHBoxLayout* const top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_chooser);
    top->addWidget(menuButton);

    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Type to search"));
    m_filter = new TimelineMetadataFilterModel(this);
    m_filter->setSourceModel(m_model);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setRows(m_model->getRows());
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);
    m_view = new TimelineMetadataTableView;
    m_view->setModel(m_filter);
    m_view->setItemDelegate(new TovaNoFocusItemDelegate(m_view));

    QVBoxLayout* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top);
    layout->addWidget(m_search);
    layout->addWidget(m_view);
    // Typing filters at once, without a click into the field first.
    m_search->setFocus();
}

void TimelineMetadataWindow::onClipChanged(int entry)
{
    int const position = m_chooser->itemData(entry).toInt();
    if (position == -1)
        m_model->setClip(m_clips);
    else if (position >= 0 && position < m_clips.size())
        m_model->setClip(m_clips.at(position));
}

void TimelineMetadataWindow::filterRows()
{
    BrowserTableColumnsDialog dialog(m_model->getRows(), nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Clearing the text also clears the filter string, through textChanged.
    m_search->clear();
    m_filter->recalculate();
}

// Writes one line for each selected cell, such as a name, a tab and the value when names are
// wanted. The lines follow the order of the selection, which Qt does not sort by row.
void TimelineMetadataWindow::copy(bool withNames)
{
    if (m_view == nullptr)
        return;
    QModelIndexList const selected = m_view->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QString text;
    for (QModelIndex const& cell : selected) {
        // The view's indexes belong to the filter model, whose row numbers differ from those of
        // m_model once rows are hidden.
        QModelIndex const source = m_filter->mapToSource(cell);
        if (withNames)
            text += m_model->index(source.row(), 0).data(Qt::DisplayRole).toString() + QLatin1Char('\t');
        text += source.data(Qt::DisplayRole).toString() + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void TimelineMetadataWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu can live on the stack because exec() returns only after it has closed.
    TovaMenu menu;
    connect(menu.addAction(QStringLiteral("Copy")), &QAction::triggered, this,
            &TimelineMetadataWindow::copyToClipboard);
    connect(menu.addAction(QStringLiteral("Copy With Headers")), &QAction::triggered, this,
            &TimelineMetadataWindow::copyToClipboardWithHeaders);
    menu.exec(event->globalPos());
}

bool TimelineMetadataWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // On the first show the property is unset and gives (0, 0); show() centres the window
        // afterwards. Later shows return to the place saved on hiding.
        move(property("last_pos").toPoint());
        break;
    case QEvent::Hide:
        setProperty("last_pos", pos());
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        break;
    // Qt sends this before it matches a shortcut. Accepting it claims Escape for the window, so
    // that a shortcut on the same key does not take it.
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            close();
            return true;
        }
        break;
    case QEvent::Shortcut: {
        QKeySequence const keys = static_cast<QShortcutEvent*>(event)->key();
        // The count is tested first, as an empty sequence has no key at 0.
        if (keys.count() > 0 && keys[0] == Qt::Key_Escape) {
            close();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::event(event);
}
