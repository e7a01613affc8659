// zarnexport: the export helper. Command line: clip name, output folder and log file (each Base64 of
// UTF-8), the port on 127.0.0.1 to connect to, an extra text, the log level. It receives the timeline and
// the preset, acknowledges, renders a ProRes Proxy movie of the timeline, reports each frame, sends the
// movie's path and stops. An abort from the application ends the render.
#include "tools/headless-export/HeadlessExport.h"

#include "core/FileOutLogSink.h"
#include "core/LogSink.h"
#include "core/Logger.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPreset.h"
#include "export/writers/helper/ExportMsg.h"
#include "export/writers/helper/SockEnvironment.h"
#include "interchange/ExportDocumentFile.h"
#include "platform/os/AddressSpace.h"
#include "platform/os/UsableCpuCount.h"
#include "platform/os/UsageRequest.h"
#include "project/XmlUtilities.h"
#include "timeline/TimeLine_Core.h"

#include <QCoreApplication>

#include <boost/make_shared.hpp>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The wrapper's codec.
constexpr std::uint32_t kProResProxy = 0x6170636Fu; // "apco"

// One sender at a time on the connection: the render's progress and the final report.
class Connection
{
public:
    explicit Connection(std::uint16_t port)
    {
        sock_init(&mEnv);
        if (sock_socket(AF_INET, SOCK_STREAM, 0, &mEnv.connection) != 0)
            return;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = sock_connect(mEnv.connection, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Connection() { ::close(mEnv.connection); }

    bool connected() const { return mConnected; }
    sock_environment* env() { return &mEnv; }
    int send(export_msg& msg)
    {
        std::lock_guard<std::mutex> lock(mSend);
        int const result = export_send_msg(&mEnv, &msg);
        export_free_msg(&msg);
        return result;
    }

private:
    sock_environment mEnv{};
    bool mConnected = false;
    std::mutex mSend;
};

// Turns the export job's per-frame log line into a frame-received message.
class FrameReporter : public LogSink
{
public:
    explicit FrameReporter(Connection& connection) : mConnection(connection) {}
    void log(int, char const* line, char const*) override
    {
        char const* at = std::strstr(line, "Export Job frame complete. ");
        if (!at)
            return;
        unsigned long const frame =
            std::strtoul(at + std::strlen("Export Job frame complete. "), nullptr, 10);
        export_msg msg;
        export_create_msg_frame_recv(&msg, std::uint32_t(frame));
        mConnection.send(msg);
    }
    void flush() override {}

private:
    Connection& mConnection;
};

// The link option of the job's exporter data, 1 when it has none.
int wrapperLink(ExportPreset const& preset)
{
    ExportFormatExporterData data(QStringLiteral("QTWrappers"));
    if (!data.setContent(preset.formats.front()->exporterData))
        return 1;
    bool ok = false;
    int const link = data.getProperty(QStringLiteral("WrapperLink")).toInt(&ok);
    return ok ? link : 1;
}

// The bytes a Base64 argument stands for; an argument that is not Base64 ends the program, as decoded
// loosely it would name another file.
QByteArray decoded(char const* text, char const* what)
{
    QByteArray const encoded(text);
    // Our side pads every argument; the decoder would take an unpadded tail's stray bits.
    auto const result = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || encoded.size() % 4 != 0)
        error_and_exit("the %s argument \"%s\" is not Base64", what, text);
    return result.decoded;
}

int fail(Connection& connection, std::uint32_t code, char const* why)
{
    Logger::Instance().log(1, "zarnexport: %s", why);
    report_error("%s", why);
    export_msg msg;
    export_create_msg_error(&msg, code);
    connection.send(msg);
    Logger::Instance().flush();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (zarn::os::asksForUsage(argc, argv)) {
        std::printf("usage: zarnexport NAME FOLDER LOG PORT EXTRA LEVEL\n");
        return 0;
    }
    zarn::os::fitMallocArenasToAddressSpace();
    zarn::os::sizeOpenClCpuDriverToUsableCpus();
    QCoreApplication application(argc, argv);
    if (argc < 7)
        error_and_exit("usage: zarnexport NAME FOLDER LOG PORT EXTRA LEVEL");
    QString const name = QString::fromUtf8(decoded(argv[1], "NAME"));
    QString const folder = QString::fromUtf8(decoded(argv[2], "FOLDER"));
    QByteArray const logPath = decoded(argv[3], "LOG");
    // The movie lies in the folder named, under a name of one path component (or none, for the clip's).
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        error_and_exit("the NAME argument \"%s\" gives no file name", argv[1]);
    if (folder.isEmpty())
        error_and_exit("the FOLDER argument gives no folder");
    int const port = std::atoi(argv[4]);
    if (port <= 0 || port > 65535)
        error_and_exit("bad port %s", argv[4]);
    // The per-frame lines the frame messages come from are logged at level 9.
    Logger::Instance().setLogLevel(std::max(std::atoi(argv[6]), 9));
    if (!logPath.isEmpty())
        if (FILE* log = std::fopen(logPath.constData(), "w"))
            Logger::Instance().addFileOutSink(boost::make_shared<FileOutLogSink>(log, logPath.toStdString()));

    Connection connection{std::uint16_t(port)};
    if (!connection.connected())
        error_and_exit("cannot connect to port %d", port);
    export_msg init;
    if (export_recv_msg(connection.env(), &init) != 1 || init.type != EXPORT_MSG_INIT)
        error_and_exit("no init message");
    QByteArray const timelineText(reinterpret_cast<char const*>(init.payload.init.buffer1),
                                  int(init.payload.init.length1));
    QByteArray const presetText(reinterpret_cast<char const*>(init.payload.init.buffer2),
                                int(init.payload.init.length2));
    export_free_msg(&init);

    QString why;
    if (HeadlessExport::initialise(&why) != HeadlessExport::Start::Ready)
        return fail(connection, 3, why.toLocal8Bit().constData());
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline =
        XmlUtilities::loadTimelineFromXml(timelineText);
    boost::shared_ptr<ExportPreset> const preset = XmlUtilities::loadExportPresetFromXml(presetText);
    if (!timeline || !preset || preset->formats.isEmpty())
        return fail(connection, 2, "the timeline or the preset did not load");
    export_msg ack;
    export_create_msg_recv(&ack);
    if (connection.send(ack) != 0)
        return 1;

    // The wrapper is a ProRes Proxy movie of the clip at its own size.
    auto const wrapper = boost::make_shared<ExportPreset>(*preset);
    auto const format = wrapper->formats.front();
    format->formatType = ExportFormat::AppleProRes;
    format->proResCodecType = kProResProxy;
    format->exporterData =
        QStringLiteral("<QuickTime><ProResCodecType value=\"%1\"/></QuickTime>").arg(kProResProxy);
    format->width = 0;
    format->height = 0;
    format->burnInEnabled = false;
    wrapper->fileCreationMode = 0;
    // Named as the edit lists name a wrapper: the clip, "_" and the letter of the wrapper link.
    HeadlessExport render(timeline, wrapper,
                          name + QLatin1Char('_') + fileexport::proxyLetter(wrapperLink(*preset)), folder);

    // The application's abort, or its end of the connection, ends the render.
    std::atomic<bool> aborted{false};
    std::thread reader([&] {
        for (;;) {
            export_msg msg;
            int const got = export_recv_msg(connection.env(), &msg);
            export_free_msg(&msg);
            if (got == 1 && msg.type != EXPORT_MSG_ABORT && msg.type != EXPORT_MSG_STOP)
                continue;
            aborted = true;
            render.abort();
            return;
        }
    });
    auto const reporter = boost::make_shared<FrameReporter>(connection);
    Logger::Instance().addSink(reporter);
    BatchJob::JobStatus const status = render.run();
    bool const cut = aborted.load();
    int result = 0;
    if (cut) {
        Logger::Instance().log(3, "zarnexport: aborted");
        export_msg cancel;
        export_create_msg_cancel(&cancel, 1);
        connection.send(cancel);
        result = 2;
    } else if (status != BatchJob::Finished) {
        QString const said = render.description();
        QByteArray const why = (said.isEmpty() ? QStringLiteral("the export did not finish")
                                               : QStringLiteral("the export did not finish: ") + said)
                                   .toLocal8Bit();
        result = fail(connection, std::uint32_t(status), why.constData());
        // As the renderer: a look it could not apply has a status of its own, a sidecar it could not read
        // that of a look not had.
        if (render.sidecarNotRead())
            result = 4;
        else if (render.lookNotApplied())
            result = 5;
    } else {
        QByteArray const path = render.output().toUtf8().toBase64();
        export_msg data;
        export_create_msg_data(&data, path.constData(), std::uint32_t(path.size()));
        connection.send(data);
        export_msg stop;
        export_create_msg_stop(&stop);
        connection.send(stop);
        Logger::Instance().log(5, "zarnexport: wrote %s", render.output().toLocal8Bit().constData());
    }
    // Our end of the reading closes, so the reader's wait ends.
    ::shutdown(connection.env()->connection, SHUT_RDWR);
    reader.join();
    HeadlessExport::finish();
    Logger::Instance().removeAllSinks();
    return result;
}
