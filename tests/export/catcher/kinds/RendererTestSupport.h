#pragma once
// What the renderer job suites share: the test renderer's folder and what it recorded of its runs.

#include "export/catcher/kinds/ExportJobVoltrun.h"
#include "export/jobs/JobsTestSupport.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace renderertest {

// One run of the test renderer: its arguments, and the eye files of its sidecar with whether they existed.
struct RendererRun
{
    QStringList args;
    std::vector<std::pair<QString, bool>> sidecars;
    qint64 pid = 0;
};

class RendererTest : public JobsTest
{
protected:
    RendererTest()
    {
        ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_RENDERER_FOLDER));
        record = folder(QStringLiteral("record"));
        qputenv("VOLTRUN_TEST_RECORD", record.toLocal8Bit());
        qunsetenv("VOLTRUN_TEST_MODE");
        qunsetenv("VOLTRUN_TEST_EXIT");
    }
    ~RendererTest() override
    {
        ExportJobVoltrun::setRendererFolder(QString());
        qunsetenv("VOLTRUN_TEST_RECORD");
        qunsetenv("VOLTRUN_TEST_MODE");
        qunsetenv("VOLTRUN_TEST_EXIT");
        qunsetenv("VOLTRUN_TEST_RELEASE");
    }

    // The runs in the order they started.
    std::vector<RendererRun> runs() const
    {
        std::vector<RendererRun> result;
        for (QString const& name : QDir(record).entryList(QDir::Files, QDir::Name)) {
            QFile file(record + QLatin1Char('/') + name);
            file.open(QIODevice::ReadOnly);
            QList<QByteArray> parts = file.readAll().split('\0');
            parts.removeLast();
            RendererRun run;
            run.pid = name.section(QLatin1Char('-'), 2).toLongLong();
            for (QByteArray const& part : parts) {
                if (part.startsWith("EXISTS ")) {
                    QString const text = QString::fromLocal8Bit(part.mid(7));
                    run.sidecars.emplace_back(text.left(text.size() - 2), text.endsWith(QLatin1Char('1')));
                } else {
                    run.args << QString::fromLocal8Bit(part);
                }
            }
            result.push_back(run);
        }
        return result;
    }

    QString record;
};

} // namespace renderertest
