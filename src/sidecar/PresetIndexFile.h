#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The "index.ini" of a preset folder: its children in order, its own keys and one section per child. Every
// call opens and closes the file, so the next step reads what was written; a write for an empty folder
// name (a node with no folder of its own) writes nothing.
namespace PresetIndexFile {

using Keys = QList<QPair<QString, QVariant>>;

QString pathIn(QString const& directory);
// Today in the tree's date form "MM-dd-yyyy".
QString today();
// Whether an id read from a file may name a file or folder: one plain path component.
bool isPlainId(QString const& id);
// Inserts the id into "child_ids" (at the end for a negative or too large position) and writes its section.
void insertChild(QString const& directory, int position, QString const& id, Keys const& section);
// Removes the first occurrence of the id from "child_ids" and its whole section.
void removeChild(QString const& directory, QString const& id);
// Writes top-level keys of the folder's own file (which creates the directory).
void writeKeys(QString const& directory, Keys const& keys);
void writeChildKey(QString const& directory, QString const& id, QString const& key, QVariant const& value);

} // namespace PresetIndexFile
