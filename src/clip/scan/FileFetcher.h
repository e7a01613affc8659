#pragma once

#include <QObject>
#include <QStringList>

#include <boost/function.hpp>

// The synchronous front of the folder scanner, for callers that need the whole list at once (folders
// dropped on bins, the timeline or the viewer).
class FileFetcher : public QObject
{
    Q_OBJECT
public:
    explicit FileFetcher(int depth, QObject* parent = nullptr);

    // The raw clips, stereo pairs, sidecar stills and audio files below `path` to `depth` levels, found on
    // a private scanner thread while the calling thread keeps processing its events (so a progress dialog
    // paints and answers Cancel). Empty when `cancel` answered true. A path of a file answers that file
    // when it is loadable.
    static QStringList fetch(QString const& path, int depth, boost::function<bool()> cancel = {});
    QStringList fetchPaths(QString const& path, boost::function<bool()> const& cancel);

public slots:
    void onFilesFetched(QStringList const& files);

private:
    int m_depth;
    QStringList m_paths;
};
