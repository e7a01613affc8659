/*
 * Starts a companion program and holds the application's windows behind a modal dialog until that
 * program ends. run_bundle_and_wait_for_termination() calls run_program(), which resolves the path
 * and opens the bundle, then hands the resulting serial number to the dialog. The dialog polls
 * that number from a nested event loop, so the GUI keeps repainting while its input is blocked. A
 * launch error or an expired time limit ends in false.
 */
#include "ui/app/BundleLauncher.h"

#include "core/Logger.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int kPollMilliseconds = 50;
constexpr int kStopGraceMilliseconds = 2000;

// Blocks input to the application's other windows while the launched program runs, and hands the
// user's attention back to that program whenever the dialog is touched.
class Dialog : public QDialog
{
public:
    // Keeps the pointer and not a copy, so the serial number must outlive the dialog.
    Dialog(QWidget* parent, zarn::os::ProcessSerialNumber const* serialNumber, int timeLimitMilliseconds)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_serialNumber(serialNumber),
          m_timeLimit(timeLimitMilliseconds)
    {
        // Must be set before show(): Qt ignores a change of modality on a visible window.
        setModal(true);
        resize(2, 2);
        installEventFilter(this);
    }

    // Processes events until the program has quit or the time limit passed; always 1.
    int exec() override
    {
        show();
        QElapsedTimer elapsed;
        elapsed.start();
        std::int64_t pid = 0;
        // Any answer but ProcessNotFound counts as still running; the pid itself is not used. The
        // process is looked up before the clock, so a program that has quit by the time the limit
        // passes is not reported as timed out.
        while (zarn::os::getProcessPID(*m_serialNumber, pid) != zarn::os::ProcessNotFound) {
            // Checked once per poll, so the wait can overrun by about one interval: with a limit
            // of 120 ms the checks fall near 0, 50, 100 and 150 ms, and the last one stops it.
            if (elapsed.elapsed() >= m_timeLimit) {
                m_timedOut = true;
                break;
            }
            QEventLoop loop;
            QTimer::singleShot(kPollMilliseconds, &loop, &QEventLoop::quit);
            loop.exec();
        }
        hide();
        return 1;
    }

    bool timedOut() const { return m_timedOut; }

protected:
    // Returning true keeps the dialog's own events from QDialog's handlers, so Escape, for
    // instance, does not reject it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == this) {
            zarn::os::setFrontProcess(*m_serialNumber);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    zarn::os::ProcessSerialNumber const* m_serialNumber;
    int m_timeLimit;
    bool m_timedOut = false;
};

} // namespace

int run_program(char const* bundlePath, zarn::os::ProcessSerialNumber* serialNumber, int kind)
{
    zarn::os::FileReference reference;
    // On failure the function returns before the launch, leaving the serial number as the caller
    // passed it.
    int status = zarn::os::pathMakeRef(bundlePath, reference);
    if (status != 0) {
        Logger::Instance().log(1, "FSPathMakeRef failed with error %d\n", status);
        return status;
    }
    QStringList const arguments{kind != 0 ? QStringLiteral("video") : QStringLiteral("audio")};
    status = zarn::os::openBundle(reference, arguments, serialNumber);
    if (status != 0)
        Logger::Instance().log(1, "LSOpenItemsWithRole failed with error %d\n", status);
    return status;
}

bool run_bundle_and_wait_for_termination(char const* bundlePath, int kind, int timeLimitMilliseconds)
{
    zarn::os::ProcessSerialNumber serialNumber;
    int const status = run_program(bundlePath, &serialNumber, kind);
    if (status != 0) {
        Logger::Instance().log(1, "Failed to run program %s. Error status: %d\n",
                               bundlePath ? bundlePath : "", status);
        return false;
    }
    zarn::os::setFrontProcess(serialNumber);

    // The parent is the modal widget already open, if there is one, so that this dialog stacks
    // above it; with none the parent is null.
    Dialog dialog(QApplication::activeModalWidget(), &serialNumber, timeLimitMilliseconds);
    dialog.exec();
    // exec() answers 1 in both cases, so this flag alone tells a normal end from a timeout.
    if (dialog.timedOut()) {
        Logger::Instance().log(1, "Program %s did not quit within %d ms; stopping it.\n", bundlePath,
                               timeLimitMilliseconds);
        zarn::os::terminateProcess(serialNumber, kStopGraceMilliseconds);
        return false;
    }
    return true;
}
