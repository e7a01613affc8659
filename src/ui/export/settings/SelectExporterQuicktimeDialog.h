#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Gets QuickTime video or audio compression settings from the settings helper program, which lies in the
// "SharedSupport" folder beside ours. The current settings travel to it, and its answer back, through a
// named shared-memory segment: a 4-byte count in host order, then the settings bytes.
class SelectExporterQuicktimeDialog : public QObject
{
    Q_OBJECT
public:
    static char const* const SegmentName;
    static constexpr unsigned long MinimumSegmentSize = 1048576;

    explicit SelectExporterQuicktimeDialog(QObject* parent = nullptr);

    QByteArray getBinaryData() const { return m_video; }
    void setBinaryData(QByteArray const& bytes) { m_video = bytes; }
    QByteArray getAudioBinaryData() const { return m_audio; }
    void setAudioBinaryData(QByteArray const& bytes) { m_audio = bytes; }
    bool hasData() const { return !m_video.isEmpty(); }

    // Where the helper's folder is looked for; the program's "SharedSupport" folder unless set.
    void setSupportFolder(QString const& folder) { m_supportFolder = folder; }
    QString supportFolder() const;

public slots:
    // Runs the helper for the video (true) or audio settings; only a run that returns settings replaces them.
    void exec(bool video);

private:
    QByteArray m_video;
    QByteArray m_audio;
    QString m_supportFolder;
};
