#pragma once

#include "interchange/FileImporter.h"

#include <boost/shared_ptr.hpp>

namespace import {

// Reads a Final Cut X interchange document ("fcpxml", versions 1.0 to 1.7) into one bin holding one
// sequence and the clips of its events, and relinks the media it names.
class FcpXmlFileImporter : public FileImporter
{
public:
    FcpXmlFileImporter();
    ~FcpXmlFileImporter() override;

    void load(QString const& path, QString const& projectName) override;
    EditEntryList getEditEntryList() const override;
    EditEntryProject getEditEntryProject() const override;
    bool isSequenceOnly() const override { return false; }
    QStringList GetProjectNames(QString const& path) const override;
    QStringList importNotes() const override;

    void setSearchPaths(QStringList const& paths);
    void setProgress(Progress const* progress);

    class Private;

private:
    boost::shared_ptr<Private> d;
};

} // namespace import
