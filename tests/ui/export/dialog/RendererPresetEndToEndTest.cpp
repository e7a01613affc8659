// A preset saved on the EXPORT page, rendered by name: by the renderer job the window starts and by the
// renderer run from a script line, each movie read by ffprobe; a name no page lists ends both with an error
// that names it.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "export/catcher/kinds/ExportJobVoltrun.h"
#include "support/ModalScript.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/dialog/SelectExporterOptionsPage.h"
#include "ui/export/settings/OutputSettingsDialog.h"
#include "ui/export/settings/ProResExportSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>

using pellix::test::ModalScript;

// Named: the suites of this folder are built as one unit.
namespace rendererpreset {

void choose(QComboBox* box, QString const& text)
{
    int const index = box->findText(text);
    EXPECT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

QStringList moviesIn(QString const& folder)
{
    QStringList movies;
    QDirIterator it(folder, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        movies << it.next();
    return movies;
}

// The profile of the first video stream ffprobe reads, empty when it reads none.
QString videoProfile(QString const& movie)
{
    for (QJsonValue const stream : probeMedia(movie).value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == QLatin1String("video"))
            return stream.toObject().value("codec_name").toString() + QLatin1Char(' ') +
                   stream.toObject().value("profile").toString();
    return QString();
}

} // namespace rendererpreset

using namespace rendererpreset;

class RendererPresetEndToEndTest : public ExportPanelTest
{
protected:
    // The page keeps its presets where Pellix Pro does, which is where the renderer looks.
    RendererPresetEndToEndTest()
        : organisation(QCoreApplication::organizationName()), application(QCoreApplication::applicationName())
    {
        QCoreApplication::setOrganizationName(QStringLiteral("zarn"));
        QCoreApplication::setApplicationName(QStringLiteral("Pellix"));
    }
    ~RendererPresetEndToEndTest() override
    {
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    }

    static QString renderer() { return QCoreApplication::applicationDirPath() + QStringLiteral("/VOLTrun"); }

    QString const organisation, application;
};

TEST_F(RendererPresetEndToEndTest, APresetSavedOnTheExportPageIsRenderedByNameByTheJobAndByTheRenderer)
{
    ASSERT_TRUE(sdkReady());
    ASSERT_TRUE(QFileInfo(renderer()).isExecutable()) << renderer().toStdString();
    auto tool = makeTool();
    QString const out = folder("house");
    {
        ModalScript script;
        script.then([&out](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            dialog->nameEdit()->setText(QStringLiteral("House HQ"));
            SelectExporterFormatPage* page = dialog->formatPage();
            choose(page->formatBox(), QStringLiteral("Apple ProRes"));
            ProResExportSettingsDialog* prores = page->proResDialog();
            choose(prores->codecBox(), QStringLiteral("ProRes 422 HQ"));
            prores->accept();
            ExportPreset where;
            where.outputFolder = out;
            page->outputSettingsDialog()->setPreset(where);
            choose(page->locationBox(), QStringLiteral("Custom Output"));
            dialog->optionsPage()->voltrunBox()->setChecked(true);
            QAbstractButton* save = pellix::test::findButton(dialog, QStringLiteral("Save"));
            EXPECT_NE(save, nullptr);
            if (save)
                save->click();
            return true;
        });
        tool->addPreset();
        EXPECT_TRUE(script.done());
    }
    ExportPresetPtr const made = tool->selectedPreset();
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->useVoltrun);
    // The page's files are on disk: the tool's own state goes before the renderer reads them.
    tool.reset();

    JobsClipOptions options;
    options.frames = 3;
    auto const clip = generatedClip(options);

    // The job an export from the window runs for a preset that uses the renderer.
    clip->setInAndOut(0, 2);
    ExportJobVoltrun job(clip, made);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString();
    QStringList const fromJob = moviesIn(out);
    ASSERT_EQ(fromJob.size(), 1) << fromJob.join(' ').toStdString();
    EXPECT_EQ(videoProfile(fromJob.first()), QStringLiteral("prores HQ"));

    // A script line names the preset as the page shows it.
    QString const scripted = folder("scripted");
    QProcess run;
    run.start(renderer(), {QStringLiteral("--exportPreset"), QStringLiteral("House HQ"), QStringLiteral("--i"),
                           clip->path(), QStringLiteral("--outDir"), scripted, QStringLiteral("-s"),
                           QStringLiteral("0"), QStringLiteral("-e"), QStringLiteral("2")});
    ASSERT_TRUE(run.waitForFinished(120000));
    QByteArray const said = run.readAllStandardError();
    EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
    QStringList const fromScript = moviesIn(scripted);
    ASSERT_EQ(fromScript.size(), 1) << said.toStdString();
    EXPECT_EQ(videoProfile(fromScript.first()), QStringLiteral("prores HQ"));

    // A name the page does not list ends the run and the job, naming it.
    run.start(renderer(), {QStringLiteral("--exportPreset"), QStringLiteral("House H"), QStringLiteral("--i"),
                           clip->path(), QStringLiteral("--outDir"), folder("none"), QStringLiteral("-s"),
                           QStringLiteral("0"), QStringLiteral("-e"), QStringLiteral("0")});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(run.readAllStandardError().contains("no export preset is named \"House H\""));
    auto const renamed = boost::make_shared<ExportPreset>(*made);
    renamed->name = QStringLiteral("House H");
    ExportJobVoltrun unknown(clip, renamed);
    runJob(unknown);
    EXPECT_EQ(unknown.getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(unknown.getDescription().contains(QStringLiteral("no export preset is named \"House H\"")))
        << unknown.getDescription().toStdString();
}
