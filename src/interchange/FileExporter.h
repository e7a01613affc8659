#pragma once

#include <QString>
#include <QStringList>

namespace fileexport {

// An edit-list writer: configured by its own setters, then asked once to write its document.
class FileExporter
{
public:
    virtual ~FileExporter() = default;
    // False when the document could not be written; an existing file at the path is then kept as it was.
    virtual bool save(QString const& path) = 0;
    // Why the last save wrote nothing when the document cannot hold what it was given (a frame rate the
    // format has no words for); empty when it was written or could not be opened.
    virtual QString refusal() const { return QString(); }
    // What the last written document leaves out of what it was given, a sentence each, for the closing
    // message; empty when it holds all of it.
    virtual QStringList leftOut() const { return QStringList(); }
};

} // namespace fileexport
