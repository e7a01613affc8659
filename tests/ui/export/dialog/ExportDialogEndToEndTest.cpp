// A ProRes preset made in the preset editor and exported through the export dialog for the clip in the
// viewer: the catcher's job runs in the batch list and ffprobe reads the movie with the chosen colour tags.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "export/catcher/ExportJobCatcher.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"
#include "ui/export/batch/BatchListModel.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogController.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/exporters/VideoWindowExporter.h"
#include "ui/export/settings/OutputSettingsDialog.h"
#include "ui/export/settings/ProResExportSettingsDialog.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/viewer/TovaFrameSource.h"

#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QLineEdit>

using pellix::test::ModalScript;

namespace {

class ViewerUnderTest : public TovaFrameSource
{
public:
    TIMELINE::frame_t getFrame() override { return frame; }
    void setFrame(TIMELINE::frame_t const& value) override { frame = value; }
    TIMELINE::frame_t frame;
};

void chooseText(QComboBox* box, QString const& text)
{
    int const index = box->findText(text);
    EXPECT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

} // namespace

class ExportDialogEndToEndTest : public ExportPanelTest
{
protected:
    std::unique_ptr<ZarnTovaPreferences> preferences = std::make_unique<ZarnTovaPreferences>();
};

TEST_F(ExportDialogEndToEndTest, AProResPresetFromTheDialogExportsTheViewerClipWithItsColourTags)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    QString const out = folder("prores");

    {
        ModalScript script;
        script.then([&out](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            dialog->nameEdit()->setText(QStringLiteral("Review HQ"));
            SelectExporterFormatPage* page = dialog->formatPage();
            chooseText(page->formatBox(), QStringLiteral("Apple ProRes"));
            ProResExportSettingsDialog* prores = page->proResDialog();
            chooseText(prores->codecBox(), QStringLiteral("ProRes 422 HQ"));
            prores->accept();
            // The folder the user would browse to in the output settings.
            ExportPreset where;
            where.outputFolder = out;
            page->outputSettingsDialog()->setPreset(where);
            chooseText(page->locationBox(), QStringLiteral("Custom Output"));
            OutputTransformSettings colour = *page->transformBox()->GetSettings();
            colour.setColorSpace(106);
            colour.setGamma(1004);
            EXPECT_TRUE(page->transformBox()->SetSettings(&colour));
            QAbstractButton* save = pellix::test::findButton(dialog, QStringLiteral("Save"));
            EXPECT_NE(save, nullptr);
            if (save)
                save->click();
            return true;
        });
        tool->addPreset();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(tool->getModel()->rowCount(), 1);
    ExportPresetPtr const made = tool->selectedPreset();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Review HQ"));
    EXPECT_EQ(made->formats.first()->formatType, ExportFormat::AppleProRes);
    EXPECT_EQ(made->formats.first()->proResCodecType, 0x61706368u);

    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    ViewerUnderTest viewer;
    auto const clip = generatedClip();
    viewer.frame = TIMELINE::frame_t(boost::make_shared<TIMELINE::TimeLine_Core>(QList<boost::shared_ptr<TOVA::Clip>>{clip}, true), 0);
    VideoWindowExporter exporter;
    exporter.connectTo(*preferences, tool.get(), &catcher, &viewer);
    BatchListToolWidget batch;
    batch.connectTo(preferences.get(), nullptr, &catcher);

    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(nullptr, tool.get());
    {
        ModalScript script;
        script.then([](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
            chooseText(top->presetBox(), QStringLiteral("Review HQ"));
            chooseText(top->sourceBox(), QStringLiteral("Clip in Viewer"));
            QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
            EXPECT_NE(exportButton, nullptr);
            if (exportButton)
                exportButton->click();
            return true;
        });
        controller.showExportDialog();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(tool->getCurrentExportTarget(), int(ExportPresetController::ClipInViewer));
    ASSERT_EQ(batch.model()->rowCount(), 1);
    ASSERT_TRUE(processUntil(
        [&] { return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >= BatchJob::Aborted; },
        60000));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 7)).toString(), QStringLiteral("Finished"))
        << lineWith("rror");

    QStringList movies;
    QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        movies << it.next();
    ASSERT_EQ(movies.size(), 1);
    QJsonObject video;
    for (QJsonValue const stream : probeMedia(movies.first()).value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == QLatin1String("video"))
            video = stream.toObject();
    EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("prores"));
    EXPECT_EQ(video.value("codec_tag_string").toString(), QStringLiteral("apch"));
    EXPECT_EQ(video.value("color_primaries").toString(), QStringLiteral("bt2020"));
    EXPECT_EQ(video.value("color_transfer").toString(), QStringLiteral("smpte2084"));
    EXPECT_EQ(video.value("color_space").toString(), QStringLiteral("bt2020nc"));
}
