#pragma once

#include "audio/ClipBaseAudio.h"

#include <QList>

#include <cstdint>
#include <mutex>
#include <optional>

// Sound recorded on a separate recorder: broadcast WAV or MP3 files attached by hand or matched by time
// code. The current (primary) file is swapped under a lock, since the audio threads take it while the
// user interface changes it.
class ClipExternalAudio final : public ClipBaseAudio
{
public:
    ClipExternalAudio() = default;
    ~ClipExternalAudio() = default;

    boost::shared_ptr<ClipBaseAudio> copy() const override;
    using ClipBaseAudio::setFrom;
    virtual void setFrom(boost::shared_ptr<ClipExternalAudio> const& other);
    virtual QList<boost::shared_ptr<AudioClipData>> getAudioClips() const;
    virtual boost::shared_ptr<AudioClipData> getAudioClip() const;

    unsigned long audio_channel_count() const override;
    unsigned long audio_sample_rate() const override;
    unsigned long audio_channel_mask() const override;
    unsigned long long audio_num_samples() const override;
    unsigned long audio_bits_per_sample() const override;
    int checkAudioFileForMatch(boost::shared_ptr<AudioClipData> const& file, int frequency) override;
    QString getMatchedAudioTimeCode() const override;
    QString getFrameAudioTimeCode(long frame) const override;
    void setAudioTCFrequencyOverride(unsigned long frequency) override;
    int getVideoSlatePosition() const override;
    int getAudioSlatePosition() override;
    void setAudioSlatePosition(int samples) override;
    void initAudioData() override;
    void setExternalAudioFile(QString const& path, QString const& id, int slatePosition, int offset,
                              int frequency) override;
    float getVideoFrameRate() override;
    bool audioDataExists() override;
    bool isBWF() override;
    unsigned short getAudioEncoding() override;
    bool isExternalAudio() override { return true; }
    QString getFileName() override;
    QString getId() override;
    boost::shared_ptr<bwf::ixml> getiXml() const override;
    int getAudioSyncFrameOffset() override;
    // Why the last file given to setExternalAudioFile was refused; empty when it loaded or none can tell.
    QString lastRefusal() const;

    // An attached file that did not read when a project or sidecar was read (moved away, say): kept as it
    // was, so that a save writes it back and the clip has its sound again once the file is there. It plays
    // nothing; attaching or matching a file, or initAudioData, lets it go.
    struct OfflineFile
    {
        QString path;
        QString id;
        std::int64_t slatePosition = 0;
        std::int64_t offset = 0;
        std::int32_t frequency = 0;
    };
    void keepOffline(OfflineFile const& file);
    std::optional<OfflineFile> offlineFile() const;
    // Opens the file as setExternalAudioFile does; one that does not read is kept offline. True when it read.
    bool attachOrKeepOffline(OfflineFile const& file);
    // The attachment kept offline, at a new path: opened with its sync when the file reads there (and no
    // longer offline), else kept offline at the new path. False without one, or when it does not read.
    bool relinkOffline(QString const& path);
    // Gives the current file the sync a sidecar recorded for it: slate position, offset and the time-code
    // frequency override (0: the file's own). False, changing nothing, without a current file.
    bool resync(std::int64_t slatePosition, std::int64_t offset, std::int32_t frequency);
    // What became of a recorded sync whose file is at another rate now than the one the sync was counted
    // at (a file delivered again at 96 kHz for 48): kept, its slate converted to the file's rate, or, where
    // the recorded rate tells no file rate, left as it was and said to be off. Empty when the rates agree.
    QString rateNote() const;
    // A file the clip was given to sync to and could not read (refused here, or by a loader that did not
    // open it), with why in a user's words; empty once a file loads or the sound is cleared.
    struct UnreadFile
    {
        QString path;
        QString reason;
    };
    UnreadFile unreadFile() const;
    void noteUnreadFile(QString const& path, QString const& reason);
    // Frames between `samples` (audio) and `frames` (picture) at the current file's rate.
    long calculateOffset(long samples, long frames);

private:
    // The recorded slate position and frequency at the current file's rate, noting what was done.
    void keepSyncAtFileRate(std::int64_t& slatePosition, std::int32_t& frequency);
    void setCurrent(boost::shared_ptr<AudioClipData> const& file);
    // Replaces the file list and makes `current` the current file, in one step.
    void setFiles(QList<boost::shared_ptr<AudioClipData>> files,
                  boost::shared_ptr<AudioClipData> const& current);

    mutable std::mutex m_fileLock;
    QList<boost::shared_ptr<AudioClipData>> m_audioClips;
    boost::shared_ptr<AudioClipData> m_audioClip;
    std::optional<OfflineFile> m_offline;
    QString m_lastRefusal;
    UnreadFile m_unread;
    QString m_rateNote;
};
