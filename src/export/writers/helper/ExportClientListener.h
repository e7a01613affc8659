#pragma once
// The application's side of an export helper run: starting the helper, the messages it sends the helper,
// and the listener thread that accepts the helper's connection and records what it reports.

#include <QByteArray>
#include <QString>
#include <QThread>

#include <cstddef>
#include <cstdint>

struct sock_environment;
class export_client_state;

// The two texts of the init message: the timeline and the export preset as XML text.
struct export_client_data
{
    QByteArray timelineXml;
    QByteArray presetXml;
};

// 0, or -3 when the program cannot be started; the helper's log path goes into the buffer.
int export_server_start_client(sock_environment* env, QByteArray const& text1, QByteArray const& text2,
                               char* logPath, std::size_t logPathSize, std::uint16_t port,
                               QByteArray const& text3, int logLevel);
// 0, -4 the shutdown failed, -5 the close failed.
int export_server_stop_client(sock_environment* env);
// 0, -1 the message cannot be made, -2 it cannot be sent.
int export_server_init(sock_environment* env, void const* text1, std::uint32_t length1, void const* text2,
                       std::uint32_t length2);
int export_server_stop(sock_environment* env);
int export_server_abort(sock_environment* env);
int export_server_ready(sock_environment* env, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3,
                        std::uint32_t v4, void const* bytes, std::uint32_t length);
// One message: 1 recv, 2 frame, 3 processing complete, 4 buffer complete, 5 stop, 6 cancel, 7 error,
// 8 data (copied into text, at most size bytes and a zero; text holds size + 1), -2 any other type,
// -1 a receive failure, 1000 the peer closed.
int export_server_wait(sock_environment* env, std::uint32_t* code, std::uint32_t* value,
                       std::uint32_t* second, char* text, std::size_t size);

// The helper program: "zarnexport" in the application's folder unless a test points elsewhere.
QString export_helper_program();
void export_set_helper_program(QString const& program);

// Serves one helper connection on its own thread. The environment, state and data are not owned and must
// outlive the thread.
class export_client_listener : public QThread
{
public:
    export_client_listener(sock_environment* env, export_client_state* state, export_client_data const* data);

    // How long the helper has to connect.
    static constexpr int kAcceptTimeoutMs = 10000;

protected:
    void run() override;

private:
    bool acceptOwnUser();
    void endFlow(std::uint32_t last);

    sock_environment* mEnv;
    export_client_state* mState;
    export_client_data const* mData;
};
