#include "ui/stills/Editor.h"

#include "core/Logger.h"
#include "core/ShowInFolder.h"
#include "ui/stills/Layout.h"
#include "ui/stills/ThumbnailLoader.h"
#include "ui/stills/View.h"
#include "ui/widgets/TovaErrorDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QVBoxLayout>

#include <boost/thread/lock_guard.hpp>

#include <algorithm>
#include <exception>

namespace plx::still_sequence {

namespace {

constexpr int itemX = -244;
constexpr int animateMs = 200;

} // namespace

Editor::Editor(boost::shared_ptr<TOVA::Clip> clip, Transaction transaction, QWidget* parent)
    : QWidget(parent), m_clip(std::move(clip)),
      m_stills(dynamic_cast<TOVA::StillSequenceClip*>(m_clip.get())), m_transaction(std::move(transaction))
{
    m_scene = new QGraphicsScene(this);
    m_font = new QFont();
    m_font->setPointSize(11);
    m_layout = new PackedLayout(m_items);
    // Results are taken as the loader posts them, one per pass of the event loop; nothing polls.
    m_loader = std::make_unique<ThumbnailLoader>(m_clip, m_mutex, [this] {
        QMetaObject::invokeMethod(this, &Editor::updateThumbnails, Qt::QueuedConnection);
    });
    m_renderTimer.setInterval(500);
    connect(&m_renderTimer, &QTimer::timeout, this, &Editor::onTimedRender);
    m_rowLabelTimer.setInterval(0);
    m_rowLabelTimer.setSingleShot(true);
    connect(&m_rowLabelTimer, &QTimer::timeout, this, &Editor::onDrawRowLabels);
    m_deleteQ = std::make_unique<ThumbnailItem::Queue>(
        1000, [this](ThumbnailItem* item) { return deleteQAction(item); });

    initTovaMenu();
    setMinimumSize(660, 400);

    if (m_stills)
        m_clipConnection = m_stills->fileMapSignal.connect(
            [this](TOVA::StillSequenceChange const& change) { onClipUpdated(change); });

    m_view = new View(m_stills, m_transaction, m_items, m_layout, m_scene, this);
    m_view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    m_view->setAlignment(Qt::AlignTop);
    m_view->setBackgroundBrush(QBrush(QColor(25, 25, 25, 255)));

    populate();

    if (!m_items.empty()) {
        ThumbnailItem* const first = itemAt(0);
        if (first && first->qgItem() && !first->loaded())
            m_loader->loadAsync({first, false});
        layout();
        m_selectedRow = 0;
        m_miniViewRow = m_view->mapOntoItemMapRow(0);
        onMiniViewThumbnailLoad();
        updateRowRect(m_view->thumbnailH());
    }

    auto* box = new QVBoxLayout(this);
    box->addWidget(m_view);
    updateSceneRect();
}

Editor::~Editor()
{
    m_clipConnection.disconnect();
    // The worker must be gone before the items it may be decoding for.
    m_loader.reset();
    for (ThumbnailItem* const item : m_items)
        item->deleteQGItem();
    for (QGraphicsTextItem* const label : m_rowLabels)
        delete label;
    m_rowLabels.clear();
    for (QGraphicsRectItem* const background : m_rowBackgrounds)
        delete background;
    m_rowBackgrounds.clear();
    delete m_rowRect;
    m_rowRect = nullptr;
    if (!m_scene->items().isEmpty())
        Logger::Instance().log(10, "m_scene.items().size()%d", int(m_scene->items().size()));
    m_renderTimer.stop();
    m_rowLabelTimer.stop();
    std::vector<ThumbnailItem*> const items(m_items.begin(), m_items.end());
    m_items.clear();
    for (ThumbnailItem* const item : items)
        delete item;
    delete m_layout;
    m_layout = nullptr;
    delete m_font;
}

TOVA::StillSequenceClip* Editor::clip() const
{
    return m_stills;
}

ThumbnailItem* Editor::itemAt(int row) const
{
    auto const& byRow = m_items.get<ByRow>();
    auto const it = byRow.find(row);
    return it == byRow.end() ? nullptr : *it;
}

TOVA::StillSequenceFile Editor::fileAt(int pos) const
{
    if (!m_stills)
        return {};
    auto const locked = m_stills->acquireFileMapLock();
    auto const& byPos = locked.map().get<TOVA::ByPos>();
    auto const it = byPos.find(pos);
    return it == byPos.end() ? TOVA::StillSequenceFile() : *it;
}

QString Editor::fileNameAt(int pos) const
{
    return fileAt(pos).fileName;
}

QString Editor::fullPathAt(int pos) const
{
    return fileAt(pos).fullPath;
}

QString Editor::getRowText(int row) const
{
    ThumbnailItem* const item = itemAt(row);
    if (!item || !item->textItem())
        return item ? item->caption() : QStringLiteral("Error Populating Filename");
    return item->textItem()->toPlainText();
}

void Editor::populate()
{
    if (!m_stills)
        return;
    int n = 0;
    std::vector<QString> names;
    {
        auto const locked = m_stills->acquireFileMapLock();
        n = int(locked.map().size());
        names.reserve(std::size_t(n));
        auto const& byPos = locked.map().get<TOVA::ByPos>();
        for (int i = 0; i < n; ++i) {
            auto const it = byPos.find(i);
            names.push_back(it == byPos.end() ? QStringLiteral("error retrieving filename") : it->fileName);
        }
    }
    for (int i = 0; i < n; ++i)
        m_items.insert(new ThumbnailItem(i, m_scene, *m_deleteQ, m_layout, m_font, names[std::size_t(i)]));
    if (n >= 10999) {
        ThumbnailItem* const pack = itemAt(9999);
        pack->setIsPack(true);
        pack->setBlockSize(n - 9999);
    }
}

int Editor::calcRowsInHeight() const
{
    int rows = int(m_items.size());
    auto const& byRow = m_items.get<ByRow>();
    for (auto it = byRow.begin(); it != byRow.end();) {
        ThumbnailItem* const item = *it;
        if (item->isPack() && !item->isExpanded() && item->blockSize() > 1) {
            rows -= item->blockSize() - 1;
            it = byRow.find(item->m_row + item->blockSize());
            continue;
        }
        ++it;
    }
    return rows;
}

void Editor::layout()
{
    m_layout->layout(0, m_view->thumbnailW(), m_view->thumbnailH(), 0, int(m_items.size()), animateMs);
}

void Editor::updateSceneRect()
{
    m_scene->setSceneRect(-300.0, 0.0, 612.0, double(calcRowsInHeight()) * (m_view->thumbnailH() + 6));
}

void Editor::setSelectedRow(int displayRow, bool ensureVisible)
{
    if (m_items.empty())
        return;
    m_selectedRow = std::clamp(displayRow, 0, std::max(calcRowsInHeight() - 1, 0));
    m_miniViewRow = m_view->mapOntoItemMapRow(m_selectedRow);
    onMiniViewThumbnailLoad();
    updateRowRect(m_view->thumbnailH());
    if (ensureVisible && m_rowRect)
        m_view->ensureVisible(m_rowRect, 50, 50);
}

void Editor::updateSelectedRow()
{
    if (m_items.empty())
        return;
    int const last = m_view->rowsInView().second;
    int const rows = calcRowsInHeight();
    int row = m_selectedRow;
    if (row < last)
        row = std::clamp(row, 0, std::max(rows - 1, 0));
    else
        row = std::max(std::min(last, rows) - 1, 0);
    setSelectedRow(row, false);
}

void Editor::updateRowRect(int h)
{
    if (!m_rowRect) {
        m_rowRect = m_scene->addRect(0, 0, 610, h + 4, QPen(QColor(160, 160, 80, 200)),
                                     QBrush(QColor(120, 120, 60, 100)));
        m_rowRect->setZValue(-1);
    }
    m_rowRect->setRect(0, 0, 610, h + 4);
    int const row = std::min(m_selectedRow, int(m_items.size()) - 1);
    m_rowRect->setPos(-299, (h + 6) * row + 1);
}

bool Editor::loadThumbnail(int itemRow)
{
    ThumbnailItem* const item = itemAt(itemRow);
    if (!item)
        return false;
    if (!item->qgItem())
        return false;
    if (item->loaded())
        return true;
    m_loader->loadAsync({item, false});
    return false;
}

void Editor::updateThumbnails()
{
    std::optional<ThumbnailLoader::Result> result = m_loader->popFront();
    if (!result || !result->item)
        return;
    QPixmap const pixmap = QPixmap::fromImage(result->image);
    if (result->miniView)
        emit selectedRowThumbnailChanged(pixmap);
    ThumbnailItem* const item = result->item;
    item->setInQ(false);
    if (item->deleteScheduled()) {
        Logger::Instance().log(4, "if(frontElem->thumbnail->deleteScheduled())");
        delete item;
        return;
    }
    item->setLoadedThumbnail(pixmap, m_view->thumbnailW(), m_view->thumbnailH());
    item->setLoaded(true);
    m_deleteQ->push(item);
}

bool Editor::deleteQAction(ThumbnailItem* item)
{
    if (item->isSelected())
        return false;
    if (item->qgItem() && item->qgItem()->isVisible() && m_view->isItemInView(item))
        return false;
    item->clearThumbnail(m_view->thumbnailW(), m_view->thumbnailH());
    return true;
}

void Editor::onMiniViewThumbnailLoad()
{
    ThumbnailItem* const item = itemAt(m_miniViewRow);
    if (!item)
        return;
    // After a reset the kept pixmap is in the old colour space: only a loaded one is current.
    if (item->loaded() && !item->fullsizeThumbnail().isNull()) {
        emit selectedRowThumbnailChanged(item->fullsizeThumbnail());
        return;
    }
    m_loader->loadAsync({item, true});
}

void Editor::reset()
{
    for (ThumbnailItem* const item : m_items)
        item->setLoaded(false);
    onMiniViewThumbnailLoad();
    m_view->refresh();
}

void Editor::onTimedRender()
{
    m_view->refresh();
}

void Editor::startRenderTimer()
{
    if (!m_renderTimer.isActive())
        m_renderTimer.start();
}

void Editor::stopRenderTimer()
{
    m_renderTimer.stop();
}

QGraphicsRectItem* Editor::allocateRowBackground()
{
    auto* const background =
        m_scene->addRect(0, 0, 612, m_view->thumbnailH() + 6, QPen(), QBrush(QColor(50, 50, 50, 255)));
    background->setZValue(-2);
    return background;
}

QGraphicsTextItem* Editor::allocateRowLabel()
{
    QGraphicsTextItem* const label = m_scene->addText(QString(), *m_font);
    label->setDefaultTextColor(QColor(200, 0, 0, 255));
    label->setZValue(3);
    return label;
}

void Editor::placeRowLabel(QGraphicsTextItem* label, int row, int h) const
{
    int const o = h >= 30 ? 0 : int((30 - h) / -2.5);
    label->setPos(o / 1.5 - 294, row * (h + 6) + o + 6);
}

void Editor::drawRowBackgrounds(int first, int last)
{
    QList<QGraphicsRectItem*> pool = m_rowBackgrounds.values();
    m_rowBackgrounds.clear();
    int const even = first - (first % 2);
    int const needed = std::max((last - even) / 2, 0);
    while (pool.size() < needed)
        pool.append(allocateRowBackground());
    while (pool.size() > needed) {
        QGraphicsRectItem* const surplus = pool.takeLast();
        m_scene->removeItem(surplus);
        delete surplus;
    }
    int const h = m_view->thumbnailH();
    int next = 0;
    for (int row = even + 1; row < last && next < pool.size(); row += 2) {
        QGraphicsRectItem* const background = pool[next++];
        background->setRect(0, 0, 612, h + 6);
        background->setPos(-300, row * (h + 6));
        m_rowBackgrounds.insert(row, background);
    }
}

void Editor::drawRowLabels(int first, int last)
{
    m_labelFirst = first;
    m_labelLast = last;
    // One redraw for however many requests came in this pass of the event loop.
    m_rowLabelTimer.start();
}

void Editor::onDrawRowLabels()
{
    QList<QGraphicsTextItem*> pool = m_rowLabels.values();
    m_rowLabels.clear();
    int const needed = std::max(m_labelLast - m_labelFirst, 0);
    while (pool.size() < needed)
        pool.append(allocateRowLabel());
    int const h = m_view->thumbnailH();
    int const count = int(m_items.size());
    int j = m_view->mapOntoItemMapRow(m_labelFirst);
    int next = 0;
    for (int r = m_labelFirst; next < pool.size() && j < count; ++r) {
        QGraphicsTextItem* const label = pool[next++];
        placeRowLabel(label, r, h);
        ThumbnailItem* const item = itemAt(j);
        if (item)
            label->setPlainText(QStringLiteral("%1").arg(j + 1));
        j += item && item->isPack() && !item->isExpanded() ? std::max(item->blockSize(), 1) : 1;
        m_rowLabels.insert(r, label);
    }
    for (; next < pool.size(); ++next) {
        m_scene->removeItem(pool[next]);
        delete pool[next];
    }
}

QMap<int, QString> Editor::rowLabels() const
{
    QMap<int, QString> texts;
    for (auto it = m_rowLabels.begin(); it != m_rowLabels.end(); ++it)
        texts.insert(it.key(), it.value()->toPlainText());
    return texts;
}

QList<int> Editor::rowBackgrounds() const
{
    return m_rowBackgrounds.keys();
}

void Editor::onThumbnailHeightChanged(int h)
{
    m_view->updateThumbnailHeight(h);
    for (auto it = m_rowLabels.begin(); it != m_rowLabels.end(); ++it)
        placeRowLabel(it.value(), it.key(), h);
    updateRowRect(h);
    for (auto it = m_rowBackgrounds.begin(); it != m_rowBackgrounds.end(); ++it) {
        it.value()->setRect(0, 0, 612, h + 6);
        it.value()->setPos(-300, it.key() * (h + 6));
    }
    auto const [begin, end] = m_view->selectedRange();
    for (int row = begin; row < end; ++row) {
        ThumbnailItem* const item = itemAt(row);
        if (!item || !item->borderItem() || !item->textItem())
            continue;
        int const textW = int(item->textItem()->boundingRect().width());
        QRectF rect = item->borderItem()->rect();
        rect.setWidth(textW + m_view->thumbnailW() + 6);
        rect.setHeight(h + 4);
        item->borderItem()->setRect(rect);
    }
    updateSceneRect();
    m_view->updateBackground();
    update();
}

QString Editor::createDialogFilter()
{
    QStringList patterns;
    for (QString const& extension : TOVA::StillSequenceClip::supportedExtensions())
        patterns << QStringLiteral("*") + extension;
    return QStringLiteral("Stills (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

void Editor::populateClipboard()
{
    m_clipboard.clear();
    if (!m_stills)
        return;
    auto const [begin, end] = m_view->selectedRange();
    auto const locked = m_stills->acquireFileMapLock();
    auto const& byPos = locked.map().get<TOVA::ByPos>();
    if (begin == end) {
        auto const it = byPos.find(m_view->menuCommandTargetRow());
        if (it != byPos.end())
            m_clipboard << it->fullPath;
        return;
    }
    auto it = byPos.find(begin);
    if (it == byPos.end())
        return;
    for (; it != byPos.end() && it->pos < end; ++it)
        m_clipboard << it->fullPath;
}

std::vector<TOVA::StillSequenceFile> Editor::filesFromPaths(QStringList const& paths)
{
    std::vector<TOVA::StillSequenceFile> files;
    files.reserve(std::size_t(paths.size()));
    for (QString const& path : paths)
        files.emplace_back(0, path);
    return files;
}

void Editor::applyLocked(TOVA::StillSequenceCmd const& cmd)
{
    if (!m_transaction || !m_transaction->clip)
        return;
    try {
        m_transaction->clip->applyCmd(cmd);
    } catch (std::exception const& error) {
        Logger::Instance().log(2, "%s", error.what());
        TovaErrorDialog(nullptr).showMessage(QString::fromUtf8(error.what()));
        return;
    }
    m_transaction->modified = true;
}

void Editor::deleteLocked()
{
    auto const [begin, end] = m_view->selectedRange();
    if (begin != end) {
        applyLocked(TOVA::DeleteCmd{begin, end});
        return;
    }
    if (m_selectedRow != -1) {
        int const target = m_view->menuCommandTargetRow();
        applyLocked(TOVA::DeleteCmd{target, target + 1});
    }
}

void Editor::onDeleteAction()
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    deleteLocked();
}

void Editor::onCutAction()
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    populateClipboard();
    deleteLocked();
}

void Editor::onCopyAction()
{
    populateClipboard();
    m_view->clearSelection();
    layout();
}

void Editor::onPasteAction()
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    int const target = m_view->menuCommandTargetRow();
    if (m_clipboard.isEmpty() || target == -1)
        return;
    applyLocked(TOVA::InsertCmd{target, filesFromPaths(m_clipboard), false});
}

QStringList Editor::chooseImages()
{
    return TovaWidgetFactory::getOpenFileNames(QStringLiteral("Select Image"), QDir::homePath(),
                                               createDialogFilter());
}

void Editor::insertOrReplace(bool replace)
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    int const target = m_view->menuCommandTargetRow();
    if (target == -1)
        return;
    QStringList const paths = chooseImages();
    if (paths.isEmpty())
        return;
    if (replace)
        applyLocked(TOVA::ReplaceCmd{target, filesFromPaths(paths), true});
    else
        applyLocked(TOVA::InsertCmd{target, filesFromPaths(paths), true});
}

void Editor::onReplaceAction()
{
    insertOrReplace(true);
}

void Editor::onInsertAction()
{
    insertOrReplace(false);
}

void Editor::onReverseAction()
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    auto const [begin, end] = m_view->selectedRange();
    if (begin == end)
        return;
    applyLocked(TOVA::ReverseCmd{begin, end});
}

void Editor::onShowInFolderAction()
{
    int const target = m_view->menuCommandTargetRow();
    if (target == -1)
        return;
    QString const path = fullPathAt(target);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    ShowInFolder::showInFolder(QDir::toNativeSeparators(path));
}

void Editor::onCopyFullPathToClipboardAction()
{
    int const target = m_view->menuCommandTargetRow();
    if (target == -1)
        return;
    QString const path = fullPathAt(target);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QApplication::clipboard()->setText(QDir::toNativeSeparators(path));
}

bool Editor::containsCondensedSequence(int first, int last) const
{
    for (ThumbnailItem* const item : m_items) {
        if (!item->isPack())
            continue;
        int const r = item->m_row;
        if (r <= first && first < r + item->blockSize())
            return true;
        if (first <= r && r < last)
            return true;
    }
    return false;
}

void Editor::onCondense()
{
    auto const [begin, end] = m_view->selectedRange();
    if (begin == end || m_items.empty())
        return;
    ThumbnailItem* const head = itemAt(begin);
    if (!head)
        return;
    if (!head->isPack()) {
        if (containsCondensedSequence(begin, end)) {
            TovaErrorDialog(nullptr).showMessage(
                QStringLiteral("Cannot condense a sequence containing another condensed pack."));
            return;
        }
        head->setIsPack(true);
        head->setBlockSize(end - begin);
    } else {
        auto const& byRow = m_items.get<ByRow>();
        auto const stop = byRow.find(end);
        for (auto it = byRow.find(begin); it != byRow.end() && it != stop;) {
            ThumbnailItem* const item = *it;
            if (!item->isPack()) {
                ++it;
                continue;
            }
            item->setExpanded(false);
            it = byRow.find(item->m_row + std::max(item->blockSize(), 1));
        }
    }
    updateSceneRect();
    m_view->loadThumbnailsInView();
    m_view->clearSelection();
    layout();
    updateSelectedRow();
}

void Editor::onExpand()
{
    auto const [begin, end] = m_view->selectedRange();
    if (begin == end || m_items.empty())
        return;
    for (int row = begin; row < end; ++row)
        if (ThumbnailItem* const item = itemAt(row); item && item->isPack())
            item->setExpanded(true);
    updateSceneRect();
    m_view->clearSelection();
    layout();
}

void Editor::onDestroyPack()
{
    auto const [begin, end] = m_view->selectedRange();
    if (begin == end || m_items.empty())
        return;
    for (int row = begin; row < end; ++row) {
        if (ThumbnailItem* const item = itemAt(row); item && item->isPack()) {
            item->setIsPack(false);
            item->setBlockSize(0);
        }
    }
    updateSceneRect();
    m_view->clearSelection();
    layout();
}

void Editor::initTovaMenu()
{
    m_menu = new TovaMenu(this);
    auto make = [this](QString const& text, QKeySequence const& keys, void (Editor::*slot)()) {
        auto* const action = new QAction(text, this);
        if (!keys.isEmpty())
            action->setShortcut(keys);
        // Shown in the menu only: the view handles the keys.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_cut = make(QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+C")), &Editor::onCutAction);
    m_copy = make(QStringLiteral("Copy"), {}, &Editor::onCopyAction);
    m_paste = make(QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+P")), &Editor::onPasteAction);
    m_delete =
        make(QStringLiteral("Delete"), QKeySequence(QStringLiteral("Ctrl+K")), &Editor::onDeleteAction);
    m_replace = make(QStringLiteral("Replace"), {}, &Editor::onReplaceAction);
    m_insert = make(QStringLiteral("Insert Before"), QKeySequence(QStringLiteral("Ctrl+I")),
                    &Editor::onInsertAction);
    m_reverse =
        make(QStringLiteral("Reverse"), QKeySequence(QStringLiteral("Ctrl+R")), &Editor::onReverseAction);
    m_showInFolder = make(QStringLiteral("Show in Folder"), QKeySequence(QStringLiteral("Ctrl+S")),
                          &Editor::onShowInFolderAction);
    m_copyPath = make(QStringLiteral("Copy Path to Clipboard"), {}, &Editor::onCopyFullPathToClipboardAction);
    m_condense =
        make(QStringLiteral("Condense"), QKeySequence(QStringLiteral("Ctrl+W")), &Editor::onCondense);
    m_expand = make(QStringLiteral("Expand"), QKeySequence(QStringLiteral("Ctrl+E")), &Editor::onExpand);
    m_destroyPack =
        make(QStringLiteral("Destroy Pack"), QKeySequence(QStringLiteral("Ctrl+D")), &Editor::onDestroyPack);
}

QMenu* Editor::menu() const
{
    return m_menu;
}

void Editor::showMenu()
{
    auto const [begin, end] = m_view->selectedRange();
    bool const selection = begin != end;
    m_menu->clear();
    m_menu->addAction(m_cut);
    m_menu->addAction(m_copy);
    m_menu->addAction(m_paste);
    m_menu->addSeparator();
    m_menu->addAction(m_delete);
    m_menu->addAction(m_replace);
    m_menu->addAction(m_insert);
    if (selection)
        m_menu->addAction(m_reverse);
    m_menu->addSeparator();
    m_menu->addAction(m_showInFolder);
    m_menu->addAction(m_copyPath);
    m_menu->addSeparator();
    if (selection) {
        ThumbnailItem* const head = itemAt(begin);
        if (head && head->isPack()) {
            m_menu->addAction(head->isExpanded() ? m_condense : m_expand);
            m_menu->addAction(m_destroyPack);
        } else {
            m_menu->addAction(m_condense);
        }
    }
    m_menu->popup(m_menu->pos());
}

// Update visitors.

struct Editor::UpdateVisitor : boost::static_visitor<void>
{
    Editor* editor;
    void operator()(TOVA::StillSequenceChanged const& u) const { editor->onChanged(u); }
    void operator()(TOVA::StillSequenceDeleted const& u) const { editor->onDeleted(u); }
    void operator()(TOVA::StillSequenceInserted const& u) const { editor->onInserted(u); }
    void operator()(TOVA::StillSequenceMoved const& u) const { editor->onMoved(u); }
    void operator()(TOVA::StillSequenceReversed const& u) const { editor->onReversed(u); }
};

void Editor::onClipUpdated(TOVA::StillSequenceChange const& change)
{
    UpdateVisitor visitor;
    visitor.editor = this;
    boost::apply_visitor(visitor, change);
}

void Editor::rekey(std::vector<std::pair<ThumbnailItem*, int>> const& moves)
{
    auto& byRow = m_items.get<ByRow>();
    for (auto const& [item, row] : moves)
        byRow.erase(item->m_row);
    for (auto const& [item, row] : moves) {
        item->m_row = row;
        m_items.insert(item);
    }
}

void Editor::onChanged(TOVA::StillSequenceChanged const& u)
{
    for (int i = u.first; i < u.last; ++i) {
        ThumbnailItem* const item = itemAt(i);
        QString const name = fileNameAt(i);
        if (!item || name.isNull())
            break;
        // Rows without scene items yet keep the new name for when they come into view.
        item->setText(name);
        item->setLoaded(false);
    }
    m_view->refresh();
}

void Editor::onDeleted(TOVA::StillSequenceDeleted const& u)
{
    std::vector<ThumbnailItem*> removed;
    for (int row = u.first; row < u.last; ++row)
        if (ThumbnailItem* const item = itemAt(row))
            removed.push_back(item);
    m_view->clearSelection();
    auto& byRow = m_items.get<ByRow>();
    byRow.erase(byRow.lower_bound(u.first), byRow.lower_bound(u.last));
    for (ThumbnailItem* const item : removed) {
        m_view->forgetItem(item);
        if (item->qgItem() && item->qgItem()->scene())
            m_scene->removeItem(item->qgItem());
        if (item->isInQ()) {
            m_deleteQ->erase(item);
            item->scheduleDelete();
        } else {
            delete item;
        }
    }
    int const count = u.last - u.first;
    std::vector<std::pair<ThumbnailItem*, int>> moves;
    for (auto it = byRow.lower_bound(u.last); it != byRow.end(); ++it)
        moves.emplace_back(*it, (*it)->m_row - count);
    rekey(moves);
    updateSceneRect();
    layout();
    // The numbers and bands of the rows in view follow the shorter list at once, not at the next scroll.
    m_view->updateBackground();
    m_view->loadThumbnailsInView();
    updateSelectedRow();
}

ThumbnailItem* Editor::createBlackThumbnail(int row)
{
    auto* const item = new ThumbnailItem(row, m_scene, *m_deleteQ, m_layout, m_font, fileNameAt(row));
    int const h = m_view->thumbnailH();
    item->initBlack(m_view->thumbnailW(), h);
    item->initTextItem();
    m_view->setBoundPos(itemX, row * (h + 6) + 3, item, false);
    return item;
}

void Editor::onInserted(TOVA::StillSequenceInserted const& u)
{
    int const count = u.last - u.first;
    auto& byRow = m_items.get<ByRow>();
    std::vector<std::pair<ThumbnailItem*, int>> moves;
    for (auto it = byRow.lower_bound(u.first); it != byRow.end(); ++it)
        moves.emplace_back(*it, (*it)->m_row + count);
    rekey(moves);
    for (int row = u.first; row < u.last; ++row)
        m_items.insert(createBlackThumbnail(row));
    updateSceneRect();
    layout();
    m_view->updateBackground();
}

void Editor::onMoved(TOVA::StillSequenceMoved const& u)
{
    int const count = u.last - u.first;
    auto& byRow = m_items.get<ByRow>();
    std::vector<std::pair<ThumbnailItem*, int>> moves;
    for (auto it = byRow.lower_bound(u.first); it != byRow.end() && (*it)->m_row < u.last; ++it)
        moves.emplace_back(*it, u.dest + ((*it)->m_row - u.first));
    if (moves.empty() && count > 0)
        Logger::Instance().log(4, "still_sequence/Editor move failed. take != true");
    if (u.first < u.dest) {
        for (auto it = byRow.lower_bound(u.last); it != byRow.end() && (*it)->m_row < u.dest + count; ++it)
            moves.emplace_back(*it, (*it)->m_row - count);
    } else {
        for (auto it = byRow.lower_bound(u.dest); it != byRow.end() && (*it)->m_row < u.first; ++it)
            moves.emplace_back(*it, (*it)->m_row + count);
    }
    rekey(moves);
    layout();
}

void Editor::onReversed(TOVA::StillSequenceReversed const& u)
{
    auto& byRow = m_items.get<ByRow>();
    std::vector<ThumbnailItem*> taken;
    for (auto it = byRow.lower_bound(u.first); it != byRow.end() && (*it)->m_row < u.last; ++it)
        taken.push_back(*it);
    if (taken.empty() && u.last > u.first)
        Logger::Instance().log(4, "still_sequence/Editor reverse failed. take != true");
    std::vector<std::pair<bool, int>> attributes;
    std::vector<std::pair<ThumbnailItem*, int>> moves;
    for (ThumbnailItem* const item : taken) {
        attributes.emplace_back(item->isPack(), item->blockSize());
        moves.emplace_back(item, u.first + u.last - 1 - item->m_row);
    }
    rekey(moves);
    // Packs belong to row positions, not to the files that move through them.
    for (std::size_t k = 0; k < attributes.size(); ++k) {
        ThumbnailItem* const item = itemAt(u.first + int(k));
        if (!item)
            continue;
        auto const [pack, blockSize] = attributes[k];
        if (item->isPack() == pack && item->blockSize() == blockSize)
            continue;
        item->setIsPack(false);
        item->setBlockSize(0);
        if (pack) {
            item->setIsPack(true);
            item->setBlockSize(blockSize);
        }
    }
    m_view->clearSelection();
    layout();
}

} // namespace plx::still_sequence
