/*
 * Shows the viewer clip's pixel masks as a table and saves or loads them as presets per camera and
 * resolution. The clip holds the masks; the model keeps no list of its own and asks the clip each
 * time. Edits from outside build undo commands and hand them to the application, and the commands
 * come back through the internal methods, which change the clip and announce the rows. Calling an
 * internal method directly would change the clip with no undo step. A preset is a small XML file,
 * and loading one replaces the masks in a single undo step.
 */
#include "ui/grading/pixelmask/PixelMaskingTableModel.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/kinds/K7QClip.h"
#include "core/AtomicSaveFile.h"
#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "core/ZarnApplication.h"
#include "decode/Context.h"
#include "decode/sdk/Clip.h"
#include "ui/grading/pixelmask/PixelMaskingCommands.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

QString getCameraPMPresetPath()
{
    return ZarnApplication::appSettingsPath() + "/Presets/PixelMaskPresets";
}

// The key names a file in the preset folder, so it must stay one plain path component.
bool isPlainFileName(QString const& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains(QChar(0));
}

// Preset files are a few kilobytes; anything far larger is not one of ours.
constexpr qint64 MaxPresetFileBytes = 16 * 1024 * 1024;

} // namespace

PixelMaskingTableModel::PixelMaskingTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset encloses the assignment because rowCount and data read through m_viewerClip, so every
// row changes with it. A null clip gives an empty table.
void PixelMaskingTableModel::setViewerClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    beginResetModel();
    m_viewerClip = clip;
    endResetModel();
}

int PixelMaskingTableModel::rowCount(QModelIndex const& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    if (parent.isValid() || !m_viewerClip)
        return 0;
    return m_viewerClip->getPixelMasks().size();
}

int PixelMaskingTableModel::columnCount(QModelIndex const&) const
{
    return 4;
}

// Returns a null record when there is no clip or the row is negative or past the end, so callers
// need only test the result.
K7Q::PixelMaskPtr PixelMaskingTableModel::maskAt(int row) const
{
    if (!m_viewerClip || row < 0)
        return {};
    QList<K7Q::PixelMaskPtr> const masks = m_viewerClip->getPixelMasks();
    return row < masks.size() ? masks.at(row) : K7Q::PixelMaskPtr();
}

QVariant PixelMaskingTableModel::data(QModelIndex const& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    K7Q::PixelMaskPtr const mask = maskAt(index.row());
    if (!mask)
        return {};
    switch (index.column()) {
    case 0:
        // Rows count from 0 but are shown from 1: row 0 reads "1.".
        return QString("%1.").arg(index.row() + 1);
    case 1:
        return mask->enabled;
    case 2:
        return mask->x;
    case 3:
        return mask->y;
    default:
        return {};
    }
}

QVariant PixelMaskingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return {};
    switch (section) {
    case 1:
        return tr("Enabled");
    case 2:
        return tr("X");
    case 3:
        return tr("Y");
    default:
        return QString();
    }
}

Qt::ItemFlags PixelMaskingTableModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index);
}

// Cells are never edited in place. The enabled flag is changed through enablePixelMaskChecked, so
// that it can be undone.
bool PixelMaskingTableModel::setData(QModelIndex const&, QVariant const&, int)
{
    return false;
}

void PixelMaskingTableModel::addPixelMask(QPointF const& position)
{
    // Truncated toward zero: 2.9 is pixel 2 and -0.5 pixel 0.
    int const x = int(std::trunc(position.x()));
    int const y = int(std::trunc(position.y()));
    addPixelMask(K7Q::PixelMaskFactory::createPixelMask(true, 1, x, y));
}

// Two masks are the same when type, x and y match. Adding one that is already there makes no
// second row: a disabled one is enabled through its own undo step, and an enabled one is left as
// it is.
void PixelMaskingTableModel::addPixelMask(K7Q::PixelMaskPtr const& pixelMask)
{
    if (!m_viewerClip || !pixelMask)
        return;
    QList<K7Q::PixelMaskPtr> const masks = m_viewerClip->getPixelMasks();
    for (int row = 0; row < masks.size(); ++row) {
        K7Q::PixelMaskPtr const& held = masks.at(row);
        if (held && held->type == pixelMask->type && held->x == pixelMask->x && held->y == pixelMask->y) {
            if (!held->enabled)
                enablePixelMaskChecked(row, true);
            return;
        }
    }
    PixelMaskingCommands::executeCommand(
        PixelMaskingCommands::makeAppendPixelMaskCommand(this, m_viewerClip, pixelMask));
}

void PixelMaskingTableModel::removePixelMasks(QModelIndexList const& indexes)
{
    if (!m_viewerClip)
        return;
    // Rows are looked up in one list taken up front. The child commands are only built here and
    // run later, so removing row 1 does not shift what row 3 refers to.
    QList<K7Q::PixelMaskPtr> const masks = m_viewerClip->getPixelMasks();
    auto* parent = new QUndoCommand(tr("Remove Pixel Mask(s)"));
    for (QModelIndex const& index : indexes) {
        if (index.row() < 0 || index.row() >= masks.size())
            continue;
        PixelMaskingCommands::makeRemovePixelMaskCommand(this, m_viewerClip, masks.at(index.row()), parent);
    }
    // When no index named an existing row, the empty parent is deleted, so that the undo history
    // gets no step that does nothing.
    if (parent->childCount() > 0)
        PixelMaskingCommands::executeCommand(parent);
    else
        delete parent;
}

// Rows past the end are refused here and negative ones by maskAt. The command must be built while
// the record still has its old flag, since it reads the value for undo at construction.
void PixelMaskingTableModel::enablePixelMaskChecked(int row, bool isChecked)
{
    if (row >= rowCount())
        return;
    K7Q::PixelMaskPtr const mask = maskAt(row);
    if (!mask)
        return;
    // The flag changes in the command's redo, so a command that does not run changes nothing.
    auto* parent = new QUndoCommand(tr("Update Pixel Mask"));
    PixelMaskingCommands::makeUpdatePixelMaskCommand(this, m_viewerClip, mask, isChecked, parent);
    PixelMaskingCommands::executeCommand(parent);
}

void PixelMaskingTableModel::internalUpdatePixelMask(boost::shared_ptr<TOVA::Clip> const& clip,
                                                     K7Q::PixelMaskPtr const& mask)
{
    if (!clip)
        return;
    clip->updatePixelMask(mask);
    // Views are told only when the changed clip is the one shown. The whole Enabled column is
    // reported instead of looking up the record's row, and the row count test avoids building an
    // index for row -1.
    if (clip == m_viewerClip && rowCount() > 0)
        emit dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

void PixelMaskingTableModel::internalAddPixelMask(boost::shared_ptr<TOVA::Clip> const& clip,
                                                  K7Q::PixelMaskPtr const& mask)
{
    if (!clip)
        return;
    // An undo or redo may act on a clip that is no longer shown. Its masks change, but no rows are
    // announced, because the table's rows belong to another clip.
    if (clip != m_viewerClip) {
        clip->addPixelMask(mask);
        return;
    }
    // The count before the insertion is the new row's number: with three masks the new one is row
    // 3. This relies on the clip appending at the end.
    int const row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    clip->addPixelMask(mask);
    endInsertRows();
}

// Records are matched by pointer, not by position or content, so the very record held by a command
// is the one removed.
void PixelMaskingTableModel::internalRemovePixelMask(boost::shared_ptr<TOVA::Clip> const& clip,
                                                     K7Q::PixelMaskPtr const& mask)
{
    if (!clip)
        return;
    if (clip != m_viewerClip) {
        clip->removePixelMask(mask);
        return;
    }
    QList<K7Q::PixelMaskPtr> const before = clip->getPixelMasks();
    int const first = before.indexOf(mask);
    // A record that is not in the list has no row to announce, but the clip is still asked to
    // remove it.
    if (first < 0) {
        clip->removePixelMask(mask);
        return;
    }
    // The clip drops every entry of the record at once; one row is announced as such, several as a reset.
    if (before.lastIndexOf(mask) != first) {
        beginResetModel();
        clip->removePixelMask(mask);
        endResetModel();
        return;
    }
    beginRemoveRows(QModelIndex(), first, first);
    clip->removePixelMask(mask);
    endRemoveRows();
}

void PixelMaskingTableModel::refreshCurrentFrame()
{
    emit refreshCurrentVideoWindowFrame();
}

// Builds the preset's file name: pin 123 at 4096 by 2160 gives "123_4096x2160". Returns an empty
// string when there is no clip, a value is absent or empty, or the result is not a plain file
// name; callers take that as having no preset.
QString PixelMaskingTableModel::getCameraIdResolutionString(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return {};
    boost::shared_ptr<ClipMetadataStore> const store = clip->getMetadata();
    if (!store || !store->items.contains(ClipMetadata::CameraPin) ||
        !store->items.contains(ClipMetadata::ImageWidth) || !store->items.contains(ClipMetadata::ImageHeight))
        return {};
    QString const pin = store->getItem(ClipMetadata::CameraPin).value.toString();
    QString const width = store->getItem(ClipMetadata::ImageWidth).value.toString();
    QString const height = store->getItem(ClipMetadata::ImageHeight).value.toString();
    if (pin.isEmpty() || width.isEmpty() || height.isEmpty())
        return {};
    QString const key = pin + "_" + width + "x" + height;
    return isPlainFileName(key) ? key : QString();
}

bool PixelMaskingTableModel::pixelMaskPresetExists(boost::shared_ptr<TOVA::Clip> const& clip) const
{
    QString const key = getCameraIdResolutionString(clip);
    return !key.isEmpty() && QFileInfo::exists(getCameraPMPresetPath() + "/" + key);
}

// The load button is enabled only once a file has been written; a cancelled or failed save leaves
// it as it was.
void PixelMaskingTableModel::saveCameraPixelMasks()
{
    QString const key = getCameraIdResolutionString(m_viewerClip);
    if (key.isEmpty())
        return;
    if (writeCameraPixelMasksToFile(getCameraPMPresetPath() + "/" + key))
        emit enableLoadPresetButton(true);
}

bool PixelMaskingTableModel::writeCameraPixelMasksToFile(QString const& path)
{
    if (!m_viewerClip)
        return false;
    QString const folder = getCameraPMPresetPath();
    // mkdir creates one level only, so the save gives up if the folder above does not exist.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return false;
    if (QFileInfo::exists(path)) {
        TovaTwoButtonMessageBox ask(tr("A pixel masking file for this Camera/Resolution combination already "
                                       "exists.\n\nSaving will overwrite it.\n\nAre you sure you wish to "
                                       "continue?"),
                                    QString(), tr("Save"), tr("Cancel"));
        // Any answer other than 1, the Save button, leaves the existing file untouched.
        if (ask.exec() != 1)
            return false;
    }
    AtomicSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartElement("userpixelmask");
    xml.writeAttribute("enabled", "true");
    xml.writeAttribute("mode", "1");
    // Only clips of this kind that have an SDK clip get these extra attributes. The loader does
    // not read them, so a preset without them loads the same way.
    if (auto const* raw = dynamic_cast<TOVA::K7QClip const*>(m_viewerClip.get())) {
        if (K7QSDK::Clip const* sdk = raw->getClip()) {
            xml.writeAttribute("clip_width", QString::number(qulonglong(sdk->Width())));
            xml.writeAttribute("clip_height", QString::number(qulonglong(sdk->Height())));
            xml.writeAttribute("s", QString::number(sdk->MetadataItemAsInt("DEBUG_SVER")));
            if (sdk->MetadataExists("camera_firmware_revision"))
                xml.writeAttribute("f", QString::number(sdk->MetadataItemAsInt("camera_firmware_revision")));
        }
    }
    // Masks are written in list order, and loading appends them in file order, so the rows keep
    // their sequence.
    for (K7Q::PixelMaskPtr const& mask : m_viewerClip->getPixelMasks()) {
        if (!mask)
            continue;
        xml.writeEmptyElement("pixel");
        xml.writeAttribute("enabled", mask->enabled ? "true" : "false");
        xml.writeAttribute("type", QString::number(mask->type));
        xml.writeAttribute("x", QString::number(mask->x));
        xml.writeAttribute("y", QString::number(mask->y));
    }
    xml.writeEndElement();
    // A failed write or commit leaves the previous file as it was.
    return !xml.hasError() && file.commit();
}

void PixelMaskingTableModel::loadCameraPixelMasks()
{
    QString const key = getCameraIdResolutionString(m_viewerClip);
    if (key.isEmpty())
        return;
    // The question is asked only when there are masks to lose.
    if (rowCount() > 0) {
        TovaTwoButtonMessageBox ask(
            tr("This will overwrite any current pixel masks. Do you wish to continue?"), QString(), tr("Ok"),
            tr("Cancel"));
        if (ask.exec() != 1)
            return;
    }
    // The clip is held locally so that the signal goes to the clip the load began with, even if
    // the viewer clip changes meanwhile.
    boost::shared_ptr<TOVA::Clip> const clip = m_viewerClip;
    readCameraPixelMasksFromFile(getCameraPMPresetPath() + "/" + key);
    if (clip)
        clip->pixelMaskChanged();
}

void PixelMaskingTableModel::readCameraPixelMasksFromFile(QString const& path)
{
    if (!m_viewerClip)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxPresetFileBytes)
        return;
    QByteArray const bytes = file.readAll();
    if (XmlNesting::declaresEntities(bytes)) {
        Logger::Instance().log(2, "Pixel mask file %s declares entities and was not read.", qPrintable(path));
        return;
    }

    // The decoder takes positions of 16 bits: a record outside the picture would mask another pixel.
    QSize const image = m_viewerClip->source_size();
    int outside = 0;
    // Nothing touches the clip until this parent is executed. The removal has to be the first
    // child, because children redo in order and undo in reverse. With two old masks and three in
    // the file there are four children: redo removes two and adds three, undo removes the three
    // and then restores the two.
    auto* parent = new QUndoCommand(tr("Load Camera Pixel Masks"));
    PixelMaskingCommands::makeRemoveAllPixelMasksCommand(this, m_viewerClip, parent);
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType const token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("userpixelmask"))
            break;
        if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("pixel"))
            continue;
        QXmlStreamAttributes const attributes = xml.attributes();
        // Only the exact text "true" enables a mask, so an absent attribute means disabled. An
        // absent or unreadable number becomes 0.
        bool const enabled = attributes.value("enabled") == QLatin1String("true");
        int const type = attributes.value("type").toInt();
        int const x = attributes.value("x").toInt();
        int const y = attributes.value("y").toInt();
        // Positions count from 0, so in an image 1920 wide x may be 0 to 1919 and 1920 is skipped.
        // When the clip gives no valid size, the check is left out.
        if (image.isValid() && (x < 0 || y < 0 || x >= image.width() || y >= image.height())) {
            ++outside;
            continue;
        }
        // Uses the append command directly, not addPixelMask, which would run a separate undo step
        // for each mask and compare it with the old masks that are still in place at this point.
        PixelMaskingCommands::makeAppendPixelMaskCommand(
            this, m_viewerClip, K7Q::PixelMaskFactory::createPixelMask(enabled, type, x, y), parent);
    }
    if (outside > 0)
        Logger::Instance().log(2, "Skipped %d pixel mask(s) outside the %dx%d image in %s.", outside,
                               image.width(), image.height(), qPrintable(path));
    PixelMaskingCommands::executeCommand(parent);
}
