#pragma once

#include "interchange/FileImporter.h"

#include <map>

namespace import {

// Reads a CMX 3600 style edit decision list: one entry per video cut, in edit-number order, with its
// source timecodes and the camera clip name its media is found by.
class EDLFileImporter : public FileImporter
{
public:
    EDLFileImporter(QStringList const& searchPaths, Progress const& progress);
    ~EDLFileImporter() override = default;

    void load(QString const& path, QString const& projectName) override;
    EditEntryList getEditEntryList() const override;
    EditEntryProject getEditEntryProject() const override;

private:
    void processLine(QString const& line, int lineNumber);
    void processTitle(QString const& line);
    void processFrameCountMode(QString const& line);
    bool processMainEditLine(QString const& line, int lineNumber);
    void processSupplementaryEditLine(QString const& line);
    void setBaseName(QString const& name, int edit);
    void relinkFiles();

    QStringList searchPaths;
    QString title;
    bool inEdit = false;
    // The frame count mode of the last "FCM:" line; it holds for the events after it.
    bool dropFrame = false;
    int currentEdit = 0;
    std::map<int, boost::shared_ptr<EditEntry>> edits;
    Progress const* progress;
};

} // namespace import
