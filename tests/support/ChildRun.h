#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <string>

namespace pellix::test {

struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs one case of this test program again as a child on an X display, with the variable set that tells
// the case it is the child's run, and any further variables given as name and value.
inline ChildRun runCaseOnDisplay(std::string const& display, char const* childVariable, QString const& testCase,
                                 QList<QPair<QString, QString>> const& extra = {})
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (auto const& variable : extra)
        environment.insert(variable.first, variable.second);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), {QStringLiteral("--gtest_filter=") + testCase});
    ChildRun run;
    run.finished = child.waitForFinished(120000);
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

// Runs one case of this test program again as a fresh process, with the variable set that tells the case it
// is the child's run, so that what it reads comes from disk and not from this process's memory.
inline ChildRun runCaseInFreshProcess(char const* childVariable, QString const& testCase,
                                      QList<QPair<QString, QString>> const& extra = {})
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    for (auto const& variable : extra)
        environment.insert(variable.first, variable.second);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), {QStringLiteral("--gtest_filter=") + testCase});
    ChildRun run;
    run.finished = child.waitForFinished(120000);
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

} // namespace pellix::test
