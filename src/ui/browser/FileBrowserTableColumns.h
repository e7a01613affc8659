#pragma once

#include "ui/bins/model/BrowserTableColumn.h"

#include <QList>

#include <boost/shared_ptr.hpp>

// The fixed columns of the file browser's table: Filename, Resolution, Format, Project Time Base, Frames,
// Duration, Camera Audio Channels, Path. Every column is read-only.
class FileBrowserTableColumns : public BrowserTableColumns
{
public:
    enum Index
    {
        FilenameIndex = 0,
        ResolutionIndex,
        FormatIndex,
        ProjectTimeBaseIndex,
        FramesIndex,
        DurationIndex,
        CameraAudioChannelsIndex,
        PathIndex,
    };

    FileBrowserTableColumns();

    boost::shared_ptr<BrowserTableColumn> get(int index) const override;
    QList<boost::shared_ptr<BrowserTableColumn>> getAll() const override { return m_columns; }
    int size() const override { return m_columns.size(); }
    // Takes ownership.
    void addColumn(BrowserTableColumn* column);

private:
    QList<boost::shared_ptr<BrowserTableColumn>> m_columns;
};
