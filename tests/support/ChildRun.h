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
inline ChildRun runCaseOnDisplay(std::string const& display, char const* childVariable,
                                 QString const& testCase, QList<QPair<QString, QString>> const& extra = {});

// The same in this process's environment (its display platform, offscreen in the suites), for a case that
// must start process-wide state of its own.
inline ChildRun runCaseInChild(char const* childVariable, QString const& testCase,
                               QList<QPair<QString, QString>> const& extra = {})
{
    QList<QPair<QString, QString>> variables = extra;
    variables.prepend({QString::fromLatin1(childVariable), QStringLiteral("1")});
    return runCaseOnDisplay(std::string(), nullptr, testCase, variables);
}

inline ChildRun runCaseOnDisplay(std::string const& display, char const* childVariable,
                                 QString const& testCase, QList<QPair<QString, QString>> const& extra)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (childVariable)
        environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    if (!display.empty()) {
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    for (auto const& variable : extra)
        environment.insert(variable.first, variable.second);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=") + testCase});
    ChildRun run;
    run.finished = child.waitForFinished(600000);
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
    run.finished = child.waitForFinished(600000);
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

} // namespace pellix::test
