#pragma once
// What an outside tool (oiiotool, ffprobe, exrheader) printed, its standard error with it.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pellix::test {

// Empty when the tool did not run to its end within the deadline, which holds on a busy machine.
inline QString toolOutput(QString const& program, QStringList const& args, int* code = nullptr)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, args);
    if (!tool.waitForFinished(600000))
        return {};
    if (code)
        *code = tool.exitCode();
    return QString::fromLocal8Bit(tool.readAll());
}

} // namespace pellix::test
