#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class AudioStreamBuilder;

// Told when a builder handed to a decoder has been loaded.
class IThreadedAudioSampleReceiver
{
public:
    virtual ~IThreadedAudioSampleReceiver() = default;
    virtual void samplesLoadFinished(AudioStreamBuilder* builder, bool success) = 0;
};

// A thread that loads one set-up stream builder at a time and tells its receiver.
class ThreadedAudioSampleDecoder : public QThread
{
public:
    explicit ThreadedAudioSampleDecoder(QObject* parent = nullptr);
    ~ThreadedAudioSampleDecoder() override;

    // Takes the builder when idle (true); refuses while a load runs.
    bool setup(AudioStreamBuilder* builder, IThreadedAudioSampleReceiver* receiver);
    bool isIdle() const;

protected:
    void run() override;

private:
    AudioStreamBuilder* m_builder = nullptr;
    IThreadedAudioSampleReceiver* m_receiver = nullptr;
    QWaitCondition m_condition;
    mutable QMutex m_mutex;
    bool m_idle = true;
    bool m_quit = false;
};
