// "--help" prints the usage on standard output and ends with 0, and the program makes, opens and writes
// nothing: not in the folder it runs in, not in the user's home.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace {

QStringList everythingBelow(QString const& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    return found;
}

TEST(ProgramUsageTest, HelpPrintsTheUsageAndWritesNothing)
{
    QString const programs = qEnvironmentVariable("PELLIX_PROGRAM_FOLDER");
    ASSERT_FALSE(programs.isEmpty());
    for (char const* name :
         {"PellixPro", "ZarnPlayer", "ZarnTether", "K7QLauncher", "VOLTrun", "effect-presets", "relaunch",
          "zarnqtsetup", "zarnexport", "camera-sim", "tangent-hub-sim", "k7q-samplegen"}) {
        // The settings helper lies in a bundle-shaped folder of its own.
        QString const program =
            programs +
            (std::strcmp(name, "zarnqtsetup") == 0 ? "/SharedSupport/zarnqtsetup.app/Contents/MacOS/" : "/") +
            name;
        if (!QFileInfo(program).isExecutable()) {
            ADD_FAILURE() << name << " is not built";
            continue;
        }
        SCOPED_TRACE(name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QString const work = root.filePath("work");
        ASSERT_TRUE(QDir().mkpath(work));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The home and its folders are named but not there: a program that made one would show.
        for (char const* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"})
            environment.insert(variable, root.filePath(QString::fromLatin1(variable)));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("DISPLAY");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work);
        process.start(program, {"--help"});
        ASSERT_TRUE(process.waitForStarted(10000));
        if (!process.waitForFinished(600000)) {
            ADD_FAILURE() << name << " --help did not end within ten minutes";
            process.kill();
            process.waitForFinished();
            continue;
        }
        QString const output = QString::fromLocal8Bit(process.readAllStandardOutput());
        QString const errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(output.contains("usage", Qt::CaseInsensitive))
            << output.toStdString() << errors.toStdString();
        EXPECT_EQ(everythingBelow(root.path()), QStringList{"work"});
    }
}

// The export helper's names come as Base64: an argument that does not decode, or names no plain file, is
// refused with a word and an error, before any file is made in the folder it runs in.
TEST(ProgramUsageTest, TheExportHelperRefusesNamesThatAreNotBase64AndWritesNothing)
{
    QString const program = qEnvironmentVariable("PELLIX_PROGRAM_FOLDER") + "/zarnexport";
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    QString const folder = QString::fromLatin1(QByteArray("/tmp/out").toBase64());
    QString const log = QString::fromLatin1(QByteArray("export.log").toBase64());
    struct Case
    {
        char const* what;
        QStringList arguments;
        char const* said;
    };
    Case const cases[] = {
        {"a name with a character Base64 lacks",
         {"A001 C001", folder, log},
         "the NAME argument \"A001 C001\" is not Base64"},
        {"a folder cut short",
         {"QTAwMQ==", "L3RtcC9vdX", log},
         "the FOLDER argument \"L3RtcC9vdX\" is not Base64"},
        {"a log path with a stray byte", {"QTAwMQ==", folder, "ZXhwb3J0LmxvZw==!"}, "the LOG argument"},
        {"a name that is a path",
         {QString::fromLatin1(QByteArray("../A001").toBase64()), folder, log},
         "gives no file name"},
        {"an empty folder", {"QTAwMQ==", "", log}, "the FOLDER argument gives no folder"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        QProcess process;
        process.setWorkingDirectory(work.path());
        process.start(program, c.arguments + QStringList{"1", "0", "1"});
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(process.waitForFinished(600000));
        QString const errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(process.exitCode(), 0);
        EXPECT_TRUE(errors.contains(QLatin1String(c.said))) << errors.toStdString();
        EXPECT_TRUE(everythingBelow(work.path()).isEmpty())
            << everythingBelow(work.path()).join(' ').toStdString();
    }
}

} // namespace
