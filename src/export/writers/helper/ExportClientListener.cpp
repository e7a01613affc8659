/*
 * Launches the export helper as a separate process, sends it messages and, on a listener thread,
 * turns its replies into state that other threads poll or wait for. That thread announces it is
 * ready, accepts one connection, closes the listening socket, sends the timeline and preset, and
 * needs a reply before it marks the client initialised. After that it loops on export_server_wait,
 * whose small result number selects the state setter to call. Sending and receiving share one
 * sock_environment, and its connection is usable only once the accept has succeeded.
 */
#include "export/writers/helper/ExportClientListener.h"

#include "core/DetachedProcess.h"
#include "core/FileOutLogSink.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "export/writers/helper/ExportClientState.h"
#include "export/writers/helper/ExportMsg.h"
#include "export/writers/helper/SockEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Guards gProgram, which the getter and the setter may reach from different threads.
QMutex gProgramMutex;
QString gProgram;

} // namespace

// An empty gProgram means the default, so setting an empty string brings back the program in the
// application's folder. The result is a copy made under the lock, and a later set does not change
// it.
QString export_helper_program()
{
    QMutexLocker lock(&gProgramMutex);
    return gProgram.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/zarnexport")
                              : gProgram;
}

void export_set_helper_program(QString const& program)
{
    QMutexLocker lock(&gProgramMutex);
    gProgram = program;
}

// A return of 0 says only that the process was launched. Whether it connects is found out later by
// the listener, which waits kAcceptTimeoutMs for it.
int export_server_start_client(sock_environment*, QByteArray const& text1, QByteArray const& text2,
                               char* logPath, std::size_t logPathSize, std::uint16_t port,
                               QByteArray const& text3, int logLevel)
{
    QString const folder =
        QDir::toNativeSeparators(ZarnApplication::appSettingsPath() + QStringLiteral("/Logs/"));
    std::string log;
    try {
        log = FileOutLogSink::getNextLogFilename(folder.toStdString(), "zarnexport-");
    } catch (std::exception const& e) {
        // A missing log name does not stop the export: log stays empty and the helper is started
        // all the same.
        report_error("export log folder: %s", e.what());
    }
    if (logPath && logPathSize) {
        // One byte is kept for the closing zero, so a 40-character path in a 16-byte buffer gives
        // 15 characters and the zero. Only the caller's copy is shortened; the helper is passed
        // the full path.
        std::size_t const n = std::min(log.size(), logPathSize - 1);
        std::memcpy(logPath, log.data(), n);
        logPath[n] = 0;
    }
    QString const program = export_helper_program();
    QString const workingDir = QCoreApplication::applicationDirPath();
    debug_message("working_dir: %s", workingDir.toLocal8Bit().constData());
    // The helper gets these by position, so their order is part of the agreement with it. The log
    // path travels as Base64 because fromLatin1 would garble a path with characters outside ASCII;
    // an empty path still fills its place as an empty argument.
    QStringList const arguments{QString::fromLatin1(text1),
                                QString::fromLatin1(text2),
                                QString::fromLatin1(QByteArray::fromStdString(log).toBase64()),
                                QString::number(port),
                                QString::fromLatin1(text3),
                                QString::number(logLevel)};
    qint64 pid = 0;
    if (!DetachedProcess::start(program, arguments, workingDir, &pid)) {
        report_error("failed to start export process.");
        return -3;
    }
    debug_message("export process started with process id: %d", int(pid));
    return 0;
}

int export_server_stop_client(sock_environment* env)
{
    // Shutting down both directions comes before the close so that a receive still blocked on this
    // connection ends instead of waiting on a closed descriptor.
    if (sock_shutdown(env->connection, SHUT_RDWR) != 0) {
        report_error("failed to shutdown export process tcp connection %d", env->connection);
        return -4;
    }
    if (sock_close(env->connection) != 0) {
        report_error("failed to close export process socket file descriptor %d", env->connection);
        return -5;
    }
    // Reached only when both calls succeeded; after -4 or -5 the field keeps its old number.
    env->connection = -1;
    return 0;
}

namespace {

// Takes the result of making the message as an argument, so the message is already filled in when
// the body runs. It is passed by reference and freed here, whether or not the send worked; a
// message that could not be made is neither sent nor freed.
int sendMade(sock_environment* env, export_msg& msg, int made)
{
    if (made != 0)
        return -1;
    int const sent = export_send_msg(env, &msg);
    export_free_msg(&msg);
    return sent == 0 ? 0 : -2;
}

} // namespace

int export_server_init(sock_environment* env, void const* text1, std::uint32_t length1, void const* text2,
                       std::uint32_t length2)
{
    export_msg msg;
    return sendMade(env, msg, export_create_msg_init(&msg, text1, length1, text2, length2));
}

int export_server_stop(sock_environment* env)
{
    export_msg msg;
    return sendMade(env, msg, export_create_msg_stop(&msg));
}

int export_server_abort(sock_environment* env)
{
    export_msg msg;
    return sendMade(env, msg, export_create_msg_abort(&msg));
}

int export_server_ready(sock_environment* env, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3,
                        std::uint32_t v4, void const* bytes, std::uint32_t length)
{
    export_msg msg;
    return sendMade(env, msg, export_create_msg_ready(&msg, v1, v2, v3, v4, bytes, length));
}

// Blocks for one message and frees it on every path, so whatever the caller needs is copied out
// first. The output pointers may be null, and those that the message type does not concern are
// left as they were.
int export_server_wait(sock_environment* env, std::uint32_t* code, std::uint32_t* value,
                       std::uint32_t* second, char* text, std::size_t size)
{
    export_msg msg;
    int const got = export_recv_msg(env, &msg);
    if (got == 1000) {
        export_free_msg(&msg);
        return 1000;
    }
    if (got < 0) {
        export_free_msg(&msg);
        return -1;
    }
    int result = -2;
    switch (msg.type) {
    case EXPORT_MSG_RECV:
        result = 1;
        break;
    case EXPORT_MSG_FRAME_RECV:
        if (value)
            *value = msg.payload.frecv.frame;
        result = 2;
        break;
    case EXPORT_MSG_PCOM:
    case EXPORT_MSG_BCOM:
        if (value)
            *value = msg.payload.pcom.first;
        if (second)
            *second = msg.payload.pcom.second;
        result = msg.type == EXPORT_MSG_PCOM ? 3 : 4;
        break;
    case EXPORT_MSG_STOP:
        result = 5;
        break;
    case EXPORT_MSG_CANCEL:
    case EXPORT_MSG_ERROR:
        if (code)
            *code = msg.payload.cancel.code;
        result = msg.type == EXPORT_MSG_CANCEL ? 6 : 7;
        break;
    case EXPORT_MSG_DATA:
        if (text) {
            std::size_t const n = std::min<std::size_t>(msg.payload.data.length, size);
            // memcpy needs valid pointers even for zero bytes, so an empty data message skips it
            // and only stores the zero.
            if (n)
                std::memcpy(text, msg.payload.data.buffer, n);
            text[n] = 0;
        }
        result = 8;
        break;
    default:
        break;
    }
    export_free_msg(&msg);
    return result;
}

export_client_listener::export_client_listener(sock_environment* env, export_client_state* state,
                                               export_client_data const* data)
    : mEnv(env), mState(state), mData(data)
{
}

// Accepts until the helper of our own user connects, the time-out runs out or the job gives up; a peer of
// another user is turned away, so no other account can take the run over.
bool export_client_listener::acceptOwnUser()
{
    QElapsedTimer clock;
    clock.start();
    int result = 1;
    while (!mState->abandoned()) {
        // The time-out covers the whole wait, not each attempt, so refused connections do not
        // extend it.
        int const left = kAcceptTimeoutMs - int(clock.elapsed());
        if (left <= 0) {
            result = 1;
            break;
        }
        // Waits in slices of at most 250 ms so that an abandoned job is noticed soon. With 9900 ms
        // gone, the slice is the remaining 100 ms.
        result = sock_server_accept_nb(mEnv, std::min(left, 250));
        if (result == 1)
            continue;
        // Result 1 means nobody connected in this slice; any other non-zero result is a socket
        // failure and ends the wait at once.
        if (result != 0)
            break;
        uid_t owner = 0;
        // A peer whose owner cannot be read is refused just like one of another user.
        if (sock_peer_uid(mEnv->connection, &owner) == 0 && owner == ::geteuid())
            return true;
        report_error("export_client_listener: refused a connection of another user %d", int(owner));
        sock_close(mEnv->connection);
        mEnv->connection = -1;
        // The accept left 0 here. Without this reset, a job abandoned right after a refusal would
        // be recorded with error code 0 instead of 1.
        result = 1;
    }
    report_error("%s %d", "export_client_listener: client failed to connect.", result);
    mState->set_client_errored(std::uint32_t(result));
    return false;
}

// Repeats the last number with no more to follow, which wakes a thread waiting for a frame and
// also marks the client stopped. The number is 0 when nothing was reported before the end.
void export_client_listener::endFlow(std::uint32_t last)
{
    mState->set_client_frame_received(last, false);
}

void export_client_listener::run()
{
    // Must come before the accept, since wait_for_listener_ready is released by it and the accept
    // can block for seconds.
    mState->set_listener_ready();
    if (!acceptOwnUser())
        return;
    // One run serves one helper, so the listening socket goes as soon as that helper is accepted
    // and no second peer can connect.
    int closed = sock_close(mEnv->listening);
    mEnv->listening = -1;
    if (closed != 0) {
        report_error("export_client_listener: export_close %d", closed);
        mState->set_client_errored(std::uint32_t(closed));
        return;
    }
    int result =
        export_server_init(mEnv, mData->timelineXml.constData(), std::uint32_t(mData->timelineXml.size()),
                           mData->presetXml.constData(), std::uint32_t(mData->presetXml.size()));
    if (result != 0) {
        report_error("%s %d", "export_client_listener: unable to send init message to client.", result);
        // Negative results are stored as unsigned codes: -2 becomes 4294967294.
        mState->set_client_errored(std::uint32_t(result));
        return;
    }
    std::uint32_t code = 0, value = 0, second = 0;
    // The helper's answer to the init message. With a null text, a data message's bytes would not
    // be copied.
    result = export_server_wait(mEnv, &code, &value, &second, nullptr, 0);
    if (result < 0 || result == 1000) {
        report_error("%s %d",
                     "export_client_listener: failed to receive init acknowledgement message from client.",
                     result);
        mState->set_client_errored(std::uint32_t(result));
        return;
    }
    if (result == 7) {
        report_error("%s %d", "export_client_listener: received error message from client.", int(code));
        mState->set_client_errored(code);
        return;
    }
    if (result == 6) {
        report_error("%s %d", "export_client_listener: received cancel message from client.", int(code));
        mState->set_client_cancelled(code);
        return;
    }
    if (result == 1)
        debug_message("%s %d", "export_client_listener: received received message from client.", result);
    mState->set_client_initialized();

    std::uint32_t last = 0;
    // One byte more than the size passed below: a 600-byte data message is cut to 512 bytes and
    // its zero lands in text[512].
    char text[513];
    for (;;) {
        result = export_server_wait(mEnv, &code, &value, &second, text, 512);
        switch (result) {
        case 1:
            debug_message("export_server_wait: received received message from client.");
            continue;
        case 2:
            Logger::Instance().log(11, "export_server_wait: received frame received message from client. %lu",
                                   static_cast<unsigned long>(value));
            last = value;
            mState->set_client_frame_received(value, true);
            continue;
        case 3:
            Logger::Instance().log(
                11, "export_server_wait: received processing complete message from the client. %lu %lu",
                static_cast<unsigned long>(value), static_cast<unsigned long>(second));
            // Completions move last as well, so the number endFlow repeats need not come from a
            // frame message: frame 7 followed by a completion for 5 ends with 5.
            last = value;
            mState->set_client_processing_completed(value, second);
            continue;
        case 4:
            Logger::Instance().log(
                11, "export_server_wait: received buffer complete message from the client. %lu %lu",
                static_cast<unsigned long>(value), static_cast<unsigned long>(second));
            last = value;
            mState->set_client_buffer_completed(value, second);
            continue;
        case 5:
            debug_message("export_server_wait: received stop message from the client.");
            mState->set_client_stopped();
            return;
        case 6:
            debug_message("export_server_wait: received cancel message from the client. %lu",
                          static_cast<unsigned long>(code));
            // Recorded before endFlow raises the stopped flag, so a thread woken by the stop can
            // already find the cancel. The error case keeps the same order.
            mState->set_client_cancelled(code);
            endFlow(last);
            return;
        case 7:
            debug_message("export_server_wait: received error message from the client. %lu",
                          static_cast<unsigned long>(code));
            mState->set_client_errored(code);
            endFlow(last);
            return;
        case 8:
            debug_message("export_server_wait: received data message from the client.");
            // QByteArray(text) reads up to the first zero, which export_server_wait has stored.
            mState->set_client_final_filepath(QByteArray(text));
            continue;
        case 1000:
            debug_message("export_server_wait: client disconnected. %lu", static_cast<unsigned long>(code));
            // Only cancel and error messages write code, and both end the run, so it is still 0
            // here. A lost connection therefore shows in the errored flag, not in the code.
            mState->set_client_errored(code);
            endFlow(last);
            return;
        default:
            if (result < 0) {
                debug_message("%d export_server_wait: failed to receive valid message.", result);
                endFlow(last);
                return;
            }
            continue;
        }
    }
}
