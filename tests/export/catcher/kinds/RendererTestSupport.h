#pragma once
// What the renderer job suites share: the test renderer's folder and what it recorded of its runs.

#include "export/catcher/kinds/ExportJobVoltrun.h"
#include "export/formats/ExportPresetWriter.h"
#include "export/jobs/JobsTestSupport.h"
#include "sidecar/PresetIndexFile.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace renderertest {

// The command-line renderer built beside the tests.
inline QString renderer()
{
    return QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/VOLTrun");
}

// One run of the test renderer: its arguments, and the eye files of its sidecar with whether they existed.
struct RendererRun
{
    QStringList args;
    std::vector<std::pair<QString, bool>> sidecars;
    qint64 pid = 0;
    // Whether it ended on a SIGTERM, as the renderer's own stop.
    bool terminated = false;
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
                if (part == "TERM") {
                    run.terminated = true;
                } else if (part.startsWith("EXISTS ")) {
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

    // Stores the preset where Pellix Pro's EXPORT page keeps them, as it stores one: a file named by its id,
    // with its shown name in the folder's index.
    static void addTreePreset(ExportPresetPtr const& preset)
    {
        QString const tree =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/zarn/Pellix/Presets/ExportPresets");
        QDir().mkpath(tree);
        QString const id = QStringLiteral("preset%1").arg(QDir(tree).entryList(QDir::Files).size());
        ExportPresetWriter writer(tree + QLatin1Char('/') + id);
        writer.addPresets({preset});
        ASSERT_TRUE(writer.save());
        PresetIndexFile::insertChild(
            tree, -1, id,
            {{QStringLiteral("type"), QStringLiteral("preset")}, {QStringLiteral("name"), preset->name}});
    }

    QString record;
};

} // namespace renderertest
