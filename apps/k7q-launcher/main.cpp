#include "apps/k7q-launcher/K7QLauncherAppDelegate.h"
#include "core/RawFileNames.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <vector>

#include <syslog.h>

namespace {

// The bytes of the clip arguments as the file system holds them, in the order the parser lists them: each
// argument after "--", and each before it that does not begin with "-".
std::vector<QByteArray> rawClipArguments(int argc, char** argv)
{
    std::vector<QByteArray> clips;
    bool optionsEnded = false;
    for (int i = 1; i < argc && argv[i]; ++i) {
        QByteArray const argument(argv[i]);
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (optionsEnded || !argument.startsWith('-'))
            clips.push_back(argument);
    }
    return clips;
}

} // namespace

int main(int argc, char** argv)
{
    // Taken before the application decodes the arguments: a name that does not decode would reach the
    // receiving program as another name.
    std::vector<QByteArray> const rawClips = rawClipArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Hands a K7Q clip to the running PellixPro, else to ZarnPlayer."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("clip"), QStringLiteral("The clip to open."),
                                 QStringLiteral("[clip...]"));
    // An argument starting with "-" is an option; a clip of such a name follows "--". Help prints the
    // usage and ends with 0, an unknown option with an error and 1.
    parser.process(app);

    openlog("K7QLauncher", LOG_PID, LOG_USER);
    if (!rawClips.empty() && !RawFileNames::roundTrips(rawClips.front())) {
        QByteArray const line =
            QStringLiteral("The file %1 given on the command line cannot be opened: its name is "
                           "not valid UTF-8.")
                .arg(RawFileNames::displayName(rawClips.front()))
                .toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        syslog(LOG_WARNING, "%s", line.constData());
        closelog();
        return 1;
    }
    K7QLauncherAppDelegate delegate;
    int status = 0;
    // The first file already ends the launcher, as when the desktop hands several over at once.
    QStringList const files = parser.positionalArguments();
    if (files.size() > 1) {
        QByteArray const line =
            QStringLiteral("K7QLauncher opens one clip at a time: %1 is opened; %2 more %3 not: %4")
                .arg(files.first())
                .arg(files.size() - 1)
                .arg(files.size() == 2 ? QStringLiteral("is") : QStringLiteral("are"))
                .arg(files.mid(1).join(QStringLiteral(", ")))
                .toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        syslog(LOG_WARNING, "%s", line.constData());
    }
    if (!files.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, &status, file = files.first()] {
            if (!delegate.openFile(file))
                status = 1;
        });
    app.exec();
    closelog();
    return status;
}
