#include "CommandLineFile.h"

#include "core/Logger.h"
#include "core/RawFileNames.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace CommandLineFile {

QByteArray lastFileArgument(int argc, char** argv)
{
    QByteArray file;
    for (int i = 1; i < argc && argv[i]; ++i) {
        QByteArray const argument(argv[i]);
        if (!argument.startsWith("--"))
            file = argument;
    }
    return file;
}

QString refusal(QByteArray const& path)
{
    QString const shown = RawFileNames::displayName(path);
    auto const refused = [&](QString const& why) {
        return QStringLiteral("The file %1 given on the command line cannot be opened: %2").arg(shown, why);
    };
    // A name that does not decode reaches every later step as another name, which does not exist.
    if (!RawFileNames::roundTrips(path))
        return refused(QStringLiteral("its name is not valid UTF-8."));
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        int const error = errno;
        if (error == ENOENT)
            return refused(QStringLiteral("it does not exist."));
        if (error == ELOOP)
            return refused(QStringLiteral("it is a symbolic link that leads back to itself."));
        return refused(QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.'));
    }
    // A project may be a folder; a clip is a regular file (a named pipe or a device would hold the reader).
    QString const name = QFile::decodeName(path);
    if (name.endsWith(QLatin1String(".plx"), Qt::CaseInsensitive))
        return QString();
    if (name.endsWith(QLatin1String(".k7q"), Qt::CaseInsensitive)) {
        if (S_ISREG(st.st_mode))
            return QString();
        if (!S_ISDIR(st.st_mode))
            return refused(S_ISFIFO(st.st_mode) ? QStringLiteral("it is a named pipe, not a regular file.")
                                                : QStringLiteral("it is not a regular file."));
    }
    return refused(QStringLiteral("PELLIX Pro opens K7Q clips (.K7Q) and projects (.plx) given this way."));
}

bool accept(QByteArray const& path, QWidget* parent)
{
    QString const why = refusal(path);
    if (why.isEmpty())
        return true;
    Logger::Instance().log(Logger::LevelCaution, "%s", why.toUtf8().constData());
    // Without a display nobody could answer the box.
    QString const platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        TovaMessageBox box(why, QStringLiteral("Open File"), parent);
        box.exec();
    }
    return false;
}

} // namespace CommandLineFile
