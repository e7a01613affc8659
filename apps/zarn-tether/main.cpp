// ZarnTether [-h] [-c ADDRESS]: one tether window; with -c it connects to the camera at that address and
// records automatically.
#include "camera/stream/CameraRecords.h"
#include "core/Logger.h"
#include "core/TerminationSignals.h"
#include "core/ZarnResources.h"
#include "decode/sdk/K7qSdkLoader.h"
#include "decode/sdk/Sdk.h"
#include "platform/os/AddressSpace.h"
#include "platform/os/UsageRequest.h"
#include "ui/tether/TetherWindow.h"
#include "ui/widgets/StartupFolders.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QMap>
#include <QStandardPaths>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    zarn::os::fitMallocArenasToAddressSpace();
    // Before the application object, which needs a display.
    if (zarn::os::asksForUsage(argc, argv)) {
        std::fputs("usage: ZarnTether [-c <ip>]\n"
                   "  -c <ip>  Automatically connect to the camera at IP and record\n"
                   "  --help   this text\n",
                   stdout);
        return 0;
    }
    // Qt looks up the argument types of queued connections by name, so the types are registered
    // under these spellings before any object can connect.
    qRegisterMetaType<QMap<int, K7QStreamServer::ListEntry>>("ValueMap");
    qRegisterMetaType<uint64_t>("size_t");
    // Qt reads this attribute while the application object is built, so setting it later would
    // have no effect.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // Declared outside the block so that the status outlives the application object and everything
    // else that ends at the closing brace.
    int exitCode = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("zarn"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("zarn.com"));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Zarn Tether"));
        QCoreApplication::setApplicationName(QStringLiteral("ZarnTether"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

        QCommandLineParser parser;
        parser.setApplicationDescription(QStringLiteral("Zarn Tether"));
        parser.addHelpOption();
        const QCommandLineOption camera(QStringLiteral("c"),
                                        QStringLiteral("Automatically connect to the camera at IP"),
                                        QStringLiteral("ip"), QString());
        parser.addOption(camera);
        // Ends the process itself on an unknown option or a -c without a value, so the code below
        // sees only arguments that parsed.
        parser.process(app);
        const QString address = parser.isSet(camera) ? parser.value(camera) : QString();

        // The path is built from the organization and application names, so both must be set
        // before this call.
        const QString logFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The folder must exist before the log is opened in it; on failure the program leaves with
        // 1 before the SDK loader is created.
        if (!StartupFolders::makeOrReport({logFolder}, QStringLiteral("Zarn Tether"),
                                          QStringLiteral("Error Starting Zarn Tether")))
            return 1;
        initLoggingDefaults(logFolder.toUtf8().toStdString(), "K7QTether-", 8);
        // The preview decodes the stream through the SDK; without it the program still tethers and records.
        const K7qSdkLoader sdk;
        if (sdk.status() != 0)
            Logger::Instance().log(
                4, "WARNING: the raw-clip SDK is not available (%d); the preview shows no frames.",
                sdk.status());
        ZarnResourcesInit();
        app.setStyleSheet(ZarnResourcesLoadStylesheet());
        const TerminationSignals terminationSignals;

        // No parent owns the window, so the delete below ends it, ahead of the signal handler, the
        // loader and the application, which go in that order at the closing brace.
        auto* window = new TetherWindow(nullptr, nullptr, Qt::WindowFlags());
        window->setAutoConnectAddress(address);
        window->show();
        exitCode = terminationSignals.exec();
        // The window's session and stream threads end before the SDK is released.
        delete window;
    }
    K7QSDK::FinalizeSdk();
    return exitCode;
}
