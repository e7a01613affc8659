/*
 * Implements removal of a LUT file with undo, and builds the other command objects, which just
 * store their arguments. Removal copies the file into a temporary backup and then lets the table
 * model delete the original and its row; undo copies the backup to the old path and asks the model
 * to list it again. Steps that fail end the operation early, so the original is not deleted
 * without a complete backup.
 */
#include "ui/lut/LutManagerCommands.h"

#include "core/Logger.h"
#include "look/K7QClipLookSettings.h"
#include "ui/lut/LutManagerTableModel.h"

#include <QDir>
#include <QFile>

#include <boost/pointer_cast.hpp>

namespace LutManagerCommands {

AddNewLutCommand::AddNewLutCommand(LutManagerTableModel* model, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Add New LUT"), parent)
    , m_model(model)
{
}

AddLutCommand::AddLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Add Lut"), parent)
    , m_model(model)
    , m_entry(entry)
{
}

SetLutCommand::SetLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Set Lut"), parent)
    , m_model(model)
    , m_entry(entry)
{
}

RenameLutCommand::RenameLutCommand(LutManagerTableModel* model, LutEntry const& entry, QString const& newName,
                                   QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Rename Lut"), parent)
    , m_model(model)
    , m_entry(entry)
    , m_newName(newName)
{
}

RemoveLutCommand::RemoveLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent)
    : PLXUndoCommand(QStringLiteral("Remove Lut"), parent)
    , m_model(model)
    , m_entry(entry)
{
}

// Runs for the first removal and again for a redo after undo. It has no way to report failure, so
// it returns early; undo then finds the original still in place and does nothing.
void RemoveLutCommand::redo()
{
    QFile lut(m_entry.path);
    if (!lut.exists())
        return;
    // Owner rights are added to the existing ones, so that a file without read permission can
    // still be opened for the backup.
    lut.setPermissions(lut.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    if (!lut.open(QIODevice::ReadOnly))
    {
        Logger::Instance().log(Logger::LevelInfo, "%s, %d, '%s'", __FILE__, __LINE__,
                               qPrintable(lut.errorString()));
        return;
    }
    // After an undo the earlier backup is still on disk. It must go first, since the file may have
    // changed and a new copy is taken below.
    if (m_backup && m_backup->exists() && !m_backup->remove())
    {
        Logger::Instance().log(Logger::LevelInfo, "%s, %d, '%s'", __FILE__, __LINE__,
                               qPrintable(m_backup->errorString()));
        return;
    }
    m_backup.reset();
    // An unusable TMPDIR gives an empty temporary folder: no backup rather than one in the root.
    QString const tempFolder = QDir::tempPath();
    if (tempFolder.isEmpty())
        return;
    // Qt replaces the XXXXXX with unique characters when the file is opened, and keeps the .cube
    // ending.
    m_backup = std::make_unique<QTemporaryFile>(tempFolder + QStringLiteral("/LutXXXXXX.cube"));
    // The LUT is deleted only once its backup holds every byte of it.
    QByteArray const content = lut.readAll();
    bool const read = lut.error() == QFileDevice::NoError && content.size() == lut.size();
    lut.close();
    // The chain stops at the first failure. flush() pushes buffered bytes out, so a write error
    // shows up here, while the original still exists.
    bool const saved =
        read && m_backup->open() && m_backup->write(content) == content.size() && m_backup->flush();
    // Closing does not delete a QTemporaryFile; its name stays valid for the copy in undo().
    m_backup->close();
    if (!saved)
    {
        Logger::Instance().log(Logger::LevelInfo, "%s, %d, '%s'", __FILE__, __LINE__,
                               qPrintable(m_backup->errorString()));
        m_backup.reset();
        return;
    }
    // The LutEntry overload deletes directly. The QModelIndex overload would create another remove
    // command.
    m_model->removeLut(m_entry);
}

void RemoveLutCommand::undo()
{
    // A file that has since appeared at the path is not overwritten, and without a backup there is
    // nothing to restore.
    if (QFile::exists(m_entry.path) || !m_backup)
        return;
    if (!QFile::copy(m_backup->fileName(), m_entry.path))
        return;
    // The sidecar list may have moved on to another clip's folder since.
    if (m_model->showsFolderOf(m_entry.path))
        m_model->addLut(m_entry);
}

AddNewLutCommand* makeAddNewLutCommand(LutManagerTableModel* model, QUndoCommand* parent)
{
    return new AddNewLutCommand(model, parent);
}

AddLutCommand* makeAddLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent)
{
    return new AddLutCommand(model, entry, parent);
}

RemoveLutCommand* makeRemoveLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent)
{
    return new RemoveLutCommand(model, entry, parent);
}

SetLutCommand* makeSetLutCommand(LutManagerTableModel* model, LutEntry const& entry, QUndoCommand* parent)
{
    return new SetLutCommand(model, entry, parent);
}

RenameLutCommand* makeRenameLutCommand(LutManagerTableModel* model, LutEntry const& entry,
                                       QString const& newName, QUndoCommand* parent)
{
    return new RenameLutCommand(model, entry, newName, parent);
}

// A null pointer or settings of another type fail the cast and give the fallback: with fallback 3,
// such settings yield 3.
int getListItemsColorVersion(boost::shared_ptr<ClipLookSettings> settings, int fallback)
{
    if (auto const k7q = boost::dynamic_pointer_cast<K7QClipLookSettings>(settings))
        return k7q->getColorVersion();
    return fallback;
}

} // namespace LutManagerCommands
