#pragma once

#include <QMutex>
#include <QObject>

// A timer whose state may be read and changed from any thread. It counts down on a 20 ms tick of the
// owning thread's event loop, so it has a resolution of 20 ms and fires at most one tick early.
class QThreadSafeTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMilliseconds = 20;

    explicit QThreadSafeTimer(QObject* parent = nullptr);
    ~QThreadSafeTimer() override;

    void setInterval(int milliseconds);
    void setSingleShot(bool singleShot);
    int interval() const;
    // The id of the internal tick timer.
    int timerId() const;
    bool isActive() const;
    bool isSingleShot() const;

public slots:
    void start(int milliseconds);
    void start();
    void stop();

signals:
    void timeout();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    mutable QMutex m_mutex;
    int m_timerId = 0;
    int m_interval = -1;
    int m_remaining = -1;
    bool m_singleShot = false;
};
