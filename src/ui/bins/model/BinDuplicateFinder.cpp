/*
 * Walks a bin tree depth first and collects the clips whose cell in one column equals a cell met
 * earlier. start() resolves the column and the clips, loads them where the column needs it, and
 * then runs the walk. The seen values are shared by the whole walk, so a clip repeats a value even
 * when the first one sits in another bin. After the signal the object detaches itself and is
 * deleted from the event loop.
 */
#include "ui/bins/model/BinDuplicateFinder.h"

#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

namespace {

// Types whose equality with their own type is equality of their text.
bool equalAsText(int type)
{
    switch (static_cast<QMetaType::Type>(type)) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return true;
    default:
        return false;
    }
}

} // namespace

BinDuplicateFinder::BinDuplicateFinder(BinTreeModel* model, int column, QModelIndex const& root,
                                       QObject* parent)
    : QObject(parent), m_model(model), m_columnNumber(column), m_root(root)
{
}

void BinDuplicateFinder::start()
{
    if (!m_model || !m_model->getColumns())
        return;
    m_column = m_model->getColumns()->get(m_columnNumber);
    if (!m_column)
        return;
    m_clips = m_model->getClips(m_root, true);
    // Columns that read just the lazy clip, such as the name, skip the loading.
    if (m_column->requiresClip() && LazyClipGuiLoader::loadClips(m_clips).isEmpty())
        return;
    findDuplicates();
}

void BinDuplicateFinder::findDuplicates()
{
    if (!m_column)
        return;
    Logger& log = Logger::Instance();
    log.log(11, "Finding duplicates...");
    findDuplicates(m_root);
    log.log(11, "Found %d duplicates", static_cast<int>(m_duplicates.size()));
    emit duplicatesFound(m_duplicates, m_column->name());
    // Detached first, so the old parent no longer owns an object whose deletion is already
    // pending.
    setParent(nullptr);
    deleteLater();
}

void BinDuplicateFinder::findDuplicates(QModelIndex const& index)
{
    if (TOVA::LazyClip* const bin = m_model->getItem(index))
        Logger::Instance().log(11, "Descending into bin %s", bin->getName().toLocal8Bit().constData());
    for (int row = 0, rows = m_model->rowCount(index); row < rows; ++row) {
        QModelIndex const child = m_model->index(row, 0, index);
        boost::shared_ptr<TOVA::LazyClip> const item = m_model->getItemPtr(child);
        if (!item)
            continue;
        if (item->isBinClip()) {
            findDuplicates(child);
            continue;
        }
        if (item->isSequenceClip())
            continue;
        // Role 0 is the display role, so clips are compared by what the cell shows. The call also
        // records a new value: for the names A, B, A the third clip is the one appended.
        if (m_seenValues.seenBefore(m_column->data(*item, 0))) {
            Logger::Instance().log(11, "Found duplicate in clip named %s",
                                   item->getName().toLocal8Bit().constData());
            m_duplicates.append(child);
        }
    }
}

bool BinDuplicateFinder::SeenValues::seenBefore(QVariant const& value)
{
    int const type = value.userType();
    bool const byText = equalAsText(type);
    QString const text = byText ? value.toString() : QString();
    for (auto group = m_byType.cbegin(); group != m_byType.cend(); ++group) {
        if (group.key() == type && byText) {
            if (group->texts.contains(text))
                return true;
            continue;
        }
        // Other types are compared as QVariants, since equality can cross types: an int 5 equals a
        // long long 5, though they sit in different groups.
        for (QVariant const& seen : group->values)
            if (seen == value)
                return true;
    }
    OfType& own = m_byType[type];
    // Kept even for types looked up by text, because a later value of another type is compared
    // with this list.
    own.values.append(value);
    if (byText)
        own.texts.insert(text);
    return false;
}
