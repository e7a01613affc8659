/*
 * Drives the image grading panel as a user would and checks both the clip's look and what the
 * panel shows afterwards. The fixture connects the panel to a ColorCorrection controller and makes
 * a clip current through onClipChanged: edits run from the widgets to the look and the undo stack,
 * and the controller's signals run back to the widgets. CDL export and load go through real file
 * dialogs, which a timer started before the click answers while the click is still blocked. The
 * LUT tests generate raw clips in temporary folders, save and reopen them through their sidecar
 * files, and hand the controller the fixture's clip again before the folder goes.
 */
#include "tests/ui/grading/GradingTestSupport.h"

#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Sdk.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "ui/lut/CdlFileWidget.h"
#include "ui/lut/CdlSliderWidget.h"
#include "ui/lut/CdlSliders.h"
#include "ui/lut/CdlWheels.h"
#include "ui/lut/LutManagerTableModel.h"
#include "ui/lut/LutManagerWidget.h"
#include "ui/grading/curves/CurveToolWidget.h"
#include "ui/grading/curves/CurveWidget.h"
#include "ui/grading/imagegrading/ContrastWidget.h"
#include "ui/grading/imagegrading/CreativeLutWidget.h"
#include "ui/grading/imagegrading/ImageGradingWidget.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Answers the next file dialog from a timer: types the path and accepts, or cancels for an empty path.
class FileDialogAnswer : public QObject
{
public:
    // Build it before the click that opens the dialog: the click returns when the dialog has
    // closed, and until then the dialog's own event loop runs this timer.
    explicit FileDialogAnswer(QString path) : m_path(std::move(path))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // No modal widget, or one that is not a file dialog, gives null here, and the next
            // tick tries again.
            auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the dialog is closed, so one object answers one dialog and no later
            // tick meets the next.
            m_timer.stop();
            // Copied while the dialog is open, because the tests read title and filters after the
            // click has returned.
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            if (m_path.isEmpty()) {
                dialog->reject();
                return;
            }
            // Qt's own dialog names its line edit this way. Setting the text there keeps the name
            // just as typed, with no extension or with a trailing dot, which the export tests
            // depend on.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(m_path);
            else
                dialog->selectFile(m_path);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_timer.start(20);
    }

    QString title;
    QStringList filters;

private:
    QString m_path;
    QTimer m_timer;
};

class ImageGradingWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller = std::make_unique<ColorCorrection>();
        widget = std::make_unique<ImageGradingWidget>();
        widget->connectTo(controller.get(), nullptr, nullptr);
        // Called once the panel is connected, so that the limits the controller signals can reach
        // its controls before a clip is shown.
        controller->limitsChanged();
        clip = boost::make_shared<GradingTestClip>();
        controller->onClipChanged(clip);
        // Last in the setup, so that undo steps counted by a test come from the test itself.
        stack().clear();
    }

    void TearDown() override
    {
        // The panel was connected to the controller by plain pointer, so it goes first.
        widget.reset();
        controller.reset();
        // The stack is not a member of the fixture; steps left on it would outlast the clip they
        // edit and reach the next test.
        stack().clear();
    }

    QUndoStack& stack() { return gradingtest::stack(); }

    // Declared first, so it is built before the panel and destroyed after it: widgets need an
    // application for as long as they exist.
    gradingtest::WithApplication application{"test_ui_grading_imagegrading"};
    gradingtest::TemporaryPreferences preferences;
    std::unique_ptr<ColorCorrection> controller;
    std::unique_ptr<ImageGradingWidget> widget;
    boost::shared_ptr<GradingTestClip> clip;
};

TEST_F(ImageGradingWidgetTest, TheFirstShowFoldsAllButTheCreativeLut)
{
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    // A checked collapse button means that the section is folded.
    for (AccordionTitleBar* bar :
         {widget->lutManagerTitleBar(), widget->cdlTitleBar(), widget->curvesTitleBar()})
        EXPECT_TRUE(bar->collapseButton()->isChecked()) << bar->titleText().toStdString();
    EXPECT_TRUE(widget->creativeLut()->isVisible());
    EXPECT_FALSE(widget->lutManager()->isVisible());
    EXPECT_FALSE(widget->cdlFile()->isVisible());
    EXPECT_FALSE(widget->curveTool()->isVisible());
    int const folded = widget->height();

    // What the user opens stays open across later shows.
    widget->cdlTitleBar()->setChecked(false);
    EXPECT_TRUE(widget->cdlSliders()->isVisible());
    EXPECT_GT(widget->height(), folded);
    // Folding belongs to the first show alone; if a later show folded again, the CDL sliders
    // opened above would be hidden here.
    widget->hide();
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    EXPECT_TRUE(widget->cdlSliders()->isVisible());
    EXPECT_FALSE(widget->curveTool()->isVisible());
}

TEST_F(ImageGradingWidgetTest, DisablingTheCdlLeavesExportAvailable)
{
    // Disabling reaches the load button, the file panel's state and the sliders. Export is the
    // exception: it writes the values out and leaves the look as it is.
    widget->setCdlEnabled(false);
    EXPECT_FALSE(widget->loadButton()->isEnabled());
    EXPECT_TRUE(widget->exportButton()->isEnabled());
    EXPECT_FALSE(widget->cdlFile()->getCdlEnabled());
    EXPECT_FALSE(widget->cdlSliders()->slope()->red()->getSlider()->isEnabled());
    widget->setCdlEnabled(true);
    EXPECT_TRUE(widget->loadButton()->isEnabled());
    EXPECT_TRUE(widget->cdlFile()->getCdlEnabled());
    EXPECT_TRUE(widget->cdlSliders()->slope()->red()->getSlider()->isEnabled());
}

TEST_F(ImageGradingWidgetTest, TheCreativeLutLine)
{
    CreativeLutWidget* const line = widget->creativeLut();
    // The line shows the file name up to its first dot, without the folder:
    // "/luts/grade.night.cube" becomes "grade", not "grade.night". An empty path gives the
    // placeholder.
    struct Case
    {
        QString path;
        QString shown;
    } const cases[] = {
        {QStringLiteral("/luts/grade.night.cube"), QStringLiteral("grade")},
        {QStringLiteral("flat.cube"), QStringLiteral("flat")},
        {QString(), QStringLiteral("No File Chosen")},
    };
    for (Case const& c : cases) {
        // The signal is sent in the controller's place, so no such file has to exist; this checks
        // the line's display alone.
        emit controller->setCreativeLut(c.path);
        EXPECT_EQ(line->nameEdit()->text(), c.shown);
        EXPECT_EQ(line->nameEdit()->toolTip(), c.shown);
    }
    // The enable box goes to the look as one undo step; the look's value does not come back as an edit.
    bool const shown = clip->raw().EnableCreativeLUT().get();
    // click() toggles, so the box and the look must agree at the start, or the next expectation
    // would fail for the wrong reason.
    ASSERT_EQ(line->enableBox()->isChecked(), shown);
    line->enableBox()->click();
    EXPECT_EQ(clip->raw().EnableCreativeLUT().get(), !shown);
    EXPECT_EQ(stack().count(), 1);
    // The look still holds the opposite value. The box has to follow the signal without writing
    // back, so the count stays at 1.
    emit controller->setEnableCreativeLut(shown);
    EXPECT_EQ(line->enableBox()->isChecked(), shown);
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(ImageGradingWidgetTest, AnExportNamedWithoutExtensionIsWrittenAsACdlThatLoadsBack)
{
    QTemporaryDir folder;
    // Set on the look directly: the export has to take its values from there.
    clip->raw().SlopeRed().set(1.25f);
    QSignalSpy exported(widget.get(), &ImageGradingWidget::exportCdl);
    // Two names without a usable extension: "look" gains ".cdl", and "night." gains "cdl" after
    // its own dot rather than a second one.
    for (QString const& typed : {QStringLiteral("look"), QStringLiteral("night.")}) {
        FileDialogAnswer answer{folder.filePath(typed)};
        widget->exportButton()->click();
    }
    ASSERT_EQ(exported.count(), 2);
    EXPECT_EQ(exported[0][0].toString(), folder.filePath(QStringLiteral("look.cdl")));
    EXPECT_EQ(exported[1][0].toString(), folder.filePath(QStringLiteral("night.cdl")));
    // The file must exist under the completed name only, not also under the name as typed.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("look"))));
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("look.cdl"))));

    // Set back to 1.0 first, so that the 1.25 expected below can only have come from the file.
    clip->raw().SlopeRed().set(1.0f);
    {
        FileDialogAnswer answer{folder.filePath(QStringLiteral("look.cdl"))};
        widget->loadButton()->click();
    }
    EXPECT_EQ(widget->cdlFile()->idBox()->count(), 1);
    EXPECT_FLOAT_EQ(clip->raw().SlopeRed().get(), 1.25f);
}

TEST_F(ImageGradingWidgetTest, ExportAndLoadGoThroughTheFileDialogs)
{
    QTemporaryDir folder;
    QString const file = folder.filePath(QStringLiteral("shot.cdl"));
    clip->raw().SlopeRed().set(1.25f);
    QSignalSpy exported(widget.get(), &ImageGradingWidget::exportCdl);
    {
        // The empty path makes the answer cancel the dialog.
        FileDialogAnswer cancel{QString()};
        widget->exportButton()->click();
        EXPECT_EQ(cancel.title, QStringLiteral("Export CDL"));
        EXPECT_EQ(cancel.filters, (QStringList{"CDL Files (*.cdl)", "All Files (*.*)"}));
    }
    // A cancelled dialog must not announce an export.
    EXPECT_EQ(exported.count(), 0);
    {
        FileDialogAnswer answer{file};
        widget->exportButton()->click();
    }
    ASSERT_EQ(exported.count(), 1);
    EXPECT_EQ(exported[0][0].toString(), file);
    ASSERT_TRUE(QFile::exists(file));
    // The written file is well-formed XML to an outside reader.
    QString const xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // xmllint is optional: where it is not installed, this check is left out and the test goes on.
    if (!xmllint.isEmpty()) {
        // With --noout it parses the file without printing it, and it exits with 0 if the XML is
        // well formed.
        EXPECT_EQ(QProcess::execute(xmllint, {QStringLiteral("--noout"), file}), 0);
    }

    {
        FileDialogAnswer answer{file};
        widget->loadButton()->click();
        EXPECT_EQ(answer.title, QStringLiteral("Load CDL"));
    }
    EXPECT_GE(widget->cdlFile()->idBox()->count(), 1);

    // The CDL title bar's reset to metadata reaches the model and empties the file panel's list.
    auto* const metaButton =
        widget->cdlTitleBar()->findChild<QPushButton*>(QStringLiteral("resetToMetaButton"));
    ASSERT_NE(metaButton, nullptr);
    metaButton->click();
    EXPECT_EQ(widget->cdlFile()->idBox()->count(), 0);
    // Compared with the look's own metadata value, because the reset goes back to that and not to
    // a fixed number.
    EXPECT_FLOAT_EQ(clip->raw().SlopeRed().get(), clip->raw().SlopeRed().getMeta());
}

TEST_F(ImageGradingWidgetTest, ContrastAndCurvesReachTheLook)
{
    ContrastWidget* const contrast = widget->contrast();
    // Minimum, maximum and value: a range of 0 to 1 becomes slider positions 0 to 1000, so one
    // step is a thousandth.
    emit controller->setContrastLimits(0.0f, 1.0f, 0.5f);
    EXPECT_EQ(contrast->control()->getSlider()->minimum(), 0);
    EXPECT_EQ(contrast->control()->getSlider()->maximum(), 1000);
    EXPECT_DOUBLE_EQ(contrast->control()->value(), 0.5);
    // setValue takes a slider position while value() gives the scaled number: position 250 of 1000
    // reaches the look as 0.25.
    contrast->control()->setValue(250);
    EXPECT_FLOAT_EQ(clip->raw().Contrast().get(), 0.25f);

    // A preset of the panel's own curve tool is one undo step on the look.
    stack().clear();
    widget->curveTool()->presetButton(1)->click();
    EXPECT_EQ(stack().count(), 1);
    // The curve is stored flat as x, y pairs, so entries 2 and 3 are the x and y of its second
    // point.
    float const* const luma = clip->raw().LumaCurve().get();
    EXPECT_FLOAT_EQ(luma[2], 0.1f);
    EXPECT_FLOAT_EQ(luma[3], 0.02f);
    stack().undo();
    // Undo must restore the look and the drawn curve alike: the second point goes back to x 0.25,
    // which the widget, counting from 0 to 1000, shows as 250.
    EXPECT_FLOAT_EQ(clip->raw().LumaCurve().get()[2], 0.25f);
    QVector<QPointF> shown;
    widget->curveTool()->getCurveWidget()->getDataPoints(ClipLookTypes::CurveLuma, shown);
    EXPECT_NEAR(shown[1].x(), 250.0, 1e-3);
}

// A sidecar LUT checked in the LUT manager becomes the raw clip's creative LUT, whether the sidecar lives
// beside the clip or in the master sidecar folder.
TEST_F(ImageGradingWidgetTest, ACheckedSidecarLutGradesTheRawClipWhereverItsSidecarLives)
{
    // A function's static is set once, so repeating this test does not initialise the SDK again.
    // getenv returns null for an unset variable, hence the fallback.
    static int const sdk = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    ASSERT_EQ(sdk, 0);
    for (bool const master : {false, true}) {
        SCOPED_TRACE(master ? "master sidecar folder" : "beside the clip");
        pellix::test::TempDir folder;
        std::string const card = folder.file("CARD");
        QDir().mkpath(QString::fromStdString(card));
        QString const masterFolder = QString::fromStdString(folder.file("SIDECARS"));
        QDir().mkpath(masterFolder);
        // A static setting shared by all clips, so it is made before the clip works out its
        // sidecar paths and emptied again at the end of the pass.
        TOVA::Clip::SetMasterVMKPath(master ? masterFolder : QString());
        QString const path =
            QString::fromStdString(pellix::test::makeK7QClip(card, pellix::test::tinySpec(), 2));
        auto const raw = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
        ASSERT_TRUE(raw->is_loaded());
        QString const sidecarFolder = QFileInfo(raw->getVmkPaths().first()).absolutePath();
        // Guards the setup: the sidecar must lie in the master folder in the second pass and
        // outside it in the first, or both passes would test the same place.
        EXPECT_EQ(sidecarFolder == masterFolder, master);
        QString const lut = sidecarFolder + QStringLiteral("/Warm.cube");
        {
            QFile file(lut);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // A LUT of size 2 needs 2 x 2 x 2 = 8 rows, with red changing fastest. The last four,
            // for full blue, give 0.5, so the LUT halves blue.
            file.write("TITLE \"Warm\"\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
                       "0 0 0.5\n1 0 0.5\n0 1 0.5\n1 1 0.5\n");
        }
        controller->onClipChanged(raw);
        LutManagerWidget* const manager = widget->lutManager();
        // The manager gets the clip after the LUT is on disk; the one row expected is that file.
        manager->setClip(raw);
        ASSERT_EQ(manager->localModel()->rowCount(), 1);
        manager->localModel()->setChecked(0); // what Apply and a double click do
        EXPECT_EQ(QString::fromStdString(raw->getCreativeLut()), lut);
        EXPECT_EQ(widget->creativeLut()->findChild<QLineEdit*>()->text(), QStringLiteral("Warm"));
        // Moves the controller and the panel off the raw clip before its temporary folder is
        // deleted at the end of the pass.
        controller->onClipChanged(clip);
        TOVA::Clip::SetMasterVMKPath(QString());
    }
}

// A project reopened after its creative LUT was moved away names that LUT on the line, in red, rather than
// showing an ungraded picture under "No File Chosen"; a LUT chosen afterwards is shown as usual.
TEST_F(ImageGradingWidgetTest, ALutMovedAwayIsNamedWhenTheClipIsReopened)
{
    static int const sdk = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    ASSERT_EQ(sdk, 0);
    pellix::test::TempDir folder;
    std::string const card = folder.file("CARD");
    QDir().mkpath(QString::fromStdString(card));
    QString const path = QString::fromStdString(pellix::test::makeK7QClip(card, pellix::test::tinySpec(), 2));
    QString const library = QString::fromStdString(folder.file("Warm.cube"));
    QString const other = QString::fromStdString(folder.file("Cool.cube"));
    // Two LUTs with the same contents; the test tells them apart by name. Neither lies beside the
    // clip.
    for (QString const& lut : {library, other}) {
        QFile file(lut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 0.5\n1 0 0.5\n0 1 0.5\n1 1 0.5\n");
    }
    QString besideClip;
    {
        // The clip lives in this block only, so the reopened one below has to get its state from
        // the sidecar on disk.
        auto const raw = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
        ASSERT_TRUE(raw->is_loaded());
        controller->onClipChanged(raw);
        controller->creativeLutChanged(library);
        ASSERT_EQ(QString::fromStdString(raw->getCreativeLut()), library);
        ASSERT_TRUE(raw->saveToVmk());
        // The sidecar keeps a copy of the LUT beside the clip and names it there.
        besideClip = QFileInfo(raw->getVmkPaths().first()).absolutePath() + QStringLiteral("/Warm.cube");
        ASSERT_TRUE(QFile::exists(besideClip));
        controller->onClipChanged(clip);
    }
    // Both the copy and the original go; with either left, the LUT might still be found.
    ASSERT_TRUE(QFile::remove(besideClip));
    ASSERT_TRUE(QFile::remove(library));

    auto const reopened = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
    // A missing LUT must not make loading the sidecar fail.
    ASSERT_TRUE(reopened->loadVmk());
    // No LUT is in use, so the path is empty; the name shown on the line below is kept apart from
    // it.
    EXPECT_EQ(reopened->getCreativeLut(), std::string());
    controller->onClipChanged(reopened);
    QLineEdit* const line = widget->creativeLut()->nameEdit();
    EXPECT_EQ(line->text(), QStringLiteral("Warm (cannot be read)"));
    QString const why = QStringLiteral("The 3D LUT %1 could not be read, so the clip is shown without it.");
    // The tooltip gives the full path of the copy beside the clip, which the sidecar named, and
    // not that of the library file first chosen.
    EXPECT_EQ(line->toolTip(), why.arg(besideClip));
    // Checks that the line is marked at all, not in which colour.
    EXPECT_FALSE(line->styleSheet().isEmpty());

    // Choosing a readable LUT has to clear both the message and the marking.
    controller->creativeLutChanged(other);
    EXPECT_EQ(QString::fromStdString(reopened->getCreativeLut()), other);
    EXPECT_EQ(line->text(), QStringLiteral("Cool"));
    EXPECT_TRUE(line->styleSheet().isEmpty());
    controller->onClipChanged(clip);
}

// The attributes of each look's creative LUT element in the sidecar file, as another reader finds them.
QList<QXmlStreamAttributes> sidecarLuts(QString const& sidecar)
{
    QFile file(sidecar);
    // A sidecar that cannot be opened gives an empty list, so callers compare the number of
    // entries before they index it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QXmlStreamAttributes> luts;
    QXmlStreamReader reader(&file);
    // atEnd() also turns true after a parse error, so a malformed sidecar ends the loop with the
    // elements found up to there.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            reader.name() == QLatin1String("creative3dlut"))
            luts << reader.attributes();
    return luts;
}

// Gives one entry per LUT element, in file order. An element without a path adds an empty string,
// so "no LUT chosen" reads as a list holding one empty string and not as an empty list.
QStringList lutPathsIn(QString const& sidecar)
{
    QStringList paths;
    for (QXmlStreamAttributes const& lut : sidecarLuts(sidecar))
        paths << lut.value(QLatin1String("lut_path")).toString();
    return paths;
}

// A clip whose creative LUT cannot be read keeps naming it in its sidecar, as it was read, across saves, so
// the clip is graded again once the file is back; choosing none drops the link and undo puts it back.
TEST_F(ImageGradingWidgetTest, ALutThatCannotBeReadKeepsItsLinkUntilAnotherIsChosen)
{
    static int const sdk = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    ASSERT_EQ(sdk, 0);
    QByteArray const warm = "TITLE \"Warm\"\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
                            "0 0 0.5\n1 0 0.5\n0 1 0.5\n1 1 0.5\n";
    // Three ways for the file to become unreadable. The first case sets neither text nor folder,
    // so nothing takes the place of the moved file.
    struct Case
    {
        char const* name;
        QByteArray text; // what the LUT's file becomes; empty: it is moved away
        bool folder;     // a folder takes its name
    } const cases[] = {{"moved away", {}, false},
                       {"no longer a LUT", "these are not numbers\n", false},
                       {"a folder of its name", {}, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::TempDir folder;
        std::string const card = folder.file("CARD");
        QDir().mkpath(QString::fromStdString(card));
        QString const path =
            QString::fromStdString(pellix::test::makeK7QClip(card, pellix::test::tinySpec(), 2));
        QString const library = QString::fromStdString(folder.file("Warm.cube"));
        // Truncate replaces earlier contents whole. ASSERT needs a function returning void, and a
        // failure in here ends just this lambda.
        auto const write = [](QString const& file, QByteArray const& text) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text);
        };
        write(library, warm);
        QString sidecar;
        QString besideClip;
        QList<QXmlStreamAttributes> asRead;
        {
            auto const raw = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
            ASSERT_TRUE(raw->is_loaded());
            controller->onClipChanged(raw);
            controller->creativeLutChanged(library);
            ASSERT_TRUE(raw->saveToVmk());
            sidecar = raw->getVmkPaths().first();
            besideClip = QFileInfo(sidecar).absolutePath() + QStringLiteral("/Warm.cube");
            // Taken right after a save with a readable LUT: the attributes that the later save has
            // to repeat.
            asRead = sidecarLuts(sidecar);
            // A LUT beside the clip is named by its file name alone, without a folder.
            ASSERT_EQ(lutPathsIn(sidecar), QStringList{QStringLiteral("Warm.cube")});
            controller->onClipChanged(clip);
        }
        // Without the library file, the copy beside the clip is the only one the link could lead
        // to.
        ASSERT_TRUE(QFile::remove(library));
        // The good copy is kept under another name, so the same LUT can be put back twice.
        QString const stash = QString::fromStdString(folder.file("stash.cube"));
        ASSERT_TRUE(QFile::rename(besideClip, stash));
        if (!c.text.isEmpty())
            write(besideClip, c.text);
        if (c.folder) {
            ASSERT_TRUE(QDir().mkdir(besideClip));
        }
        // One of the two removals applies, depending on whether a file or a folder took the name;
        // the other fails harmlessly. Both come first because QFile::copy does not overwrite.
        auto const putBack = [&] {
            QFile::remove(besideClip);
            QDir().rmdir(besideClip);
            ASSERT_TRUE(QFile::copy(stash, besideClip));
        };

        {
            auto const reopened = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
            ASSERT_TRUE(reopened->loadVmk());
            controller->onClipChanged(reopened);
            EXPECT_EQ(widget->creativeLut()->nameEdit()->text(), QStringLiteral("Warm (cannot be read)"));
            // The next save, as an autosave makes it, names the LUT as it was read.
            ASSERT_TRUE(reopened->saveToVmk());
            QList<QXmlStreamAttributes> const saved = sidecarLuts(sidecar);
            // The sizes must match before the loop indexes both lists.
            ASSERT_EQ(saved.size(), asRead.size());
            for (int i = 0; i < saved.size(); ++i)
                for (char const* name : {"lut_path", "edge_length", "lut_enabled", "enabled"})
                    EXPECT_EQ(saved[i].value(QLatin1String(name)).toString().toStdString(),
                              asRead[i].value(QLatin1String(name)).toString().toStdString())
                        << name;
            // A clip elsewhere given this look, as a trimmed export is, names the LUT where it was looked
            // for.
            std::string const elsewhere = folder.file("EXPORT");
            QDir().mkpath(QString::fromStdString(elsewhere));
            auto const trimmed = boost::make_shared<TOVA::K7QClip>(
                QString::fromStdString(pellix::test::makeK7QClip(elsewhere, pellix::test::tinySpec(), 2)),
                true, 0, __FILE__, __LINE__);
            ASSERT_TRUE(trimmed->is_loaded());
            trimmed->copyMetadata(reopened);
            ASSERT_TRUE(trimmed->saveToVmk());
            // Here the full path is expected: a bare "Warm.cube" in this sidecar would point into
            // the EXPORT folder, where the LUT never was.
            EXPECT_EQ(lutPathsIn(trimmed->getVmkPaths().first()), QStringList{besideClip});
            controller->onClipChanged(clip);
        }
        putBack();
        {
            // A new clip object, so the link can only come from the sidecar saved while the LUT
            // was unreadable.
            auto const back = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
            ASSERT_TRUE(back->loadVmk());
            EXPECT_EQ(QString::fromStdString(back->getCreativeLut()), besideClip);
        }

        // Reset to default on the LUT line chooses none: the link goes, and undo brings it back.
        ASSERT_TRUE(QFile::remove(besideClip));
        {
            // The LUT has been removed again, so this clip opens with a link it cannot follow,
            // which is the state the reset starts from.
            auto const reopened = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
            ASSERT_TRUE(reopened->loadVmk());
            controller->onClipChanged(reopened);
            // Leaves the reset as the step that the undo below takes back.
            stack().clear();
            // The LUT section's reset row sits under its title, above the LUT line.
            auto* const grid = qobject_cast<QGridLayout*>(widget->layout());
            ASSERT_NE(grid, nullptr);
            // Found by its place in the grid, so a change to the panel's rows or columns has to be
            // followed here. The button is then looked up inside this row alone.
            QWidget* const resetRow = grid->itemAtPosition(2, 2)->widget();
            auto* const reset = resetRow->findChild<TovaPushButton*>(QStringLiteral("resetToDefaultButton"));
            ASSERT_NE(reset, nullptr);
            reset->click();
            EXPECT_EQ(widget->creativeLut()->nameEdit()->text(), QStringLiteral("No File Chosen"));
            ASSERT_TRUE(reopened->saveToVmk());
            // The element stays in the sidecar with an empty path; it is not removed.
            EXPECT_EQ(lutPathsIn(sidecar), QStringList{QString()});
            // The sidecar is rewritten by a save only, so each of these undo and redo steps is
            // followed by one before the file is read or reopened.
            stack().undo();
            ASSERT_TRUE(reopened->saveToVmk());
            // value(0) gives an empty string when the list has no entry, so a missing element
            // fails this check too.
            EXPECT_FALSE(lutPathsIn(sidecar).value(0).isEmpty()) << "undo puts the link back";
            // The redo drops the link again, and the save leaves the sidecar without it for the
            // last check.
            stack().redo();
            ASSERT_TRUE(reopened->saveToVmk());
            controller->onClipChanged(clip);
            // The steps edit this clip's look, so they are dropped before the clip goes out of
            // scope.
            stack().clear();
        }
        // The LUT is readable again, so a clip that opens without one shows that the link itself
        // is gone and not merely that the file could not be read.
        putBack();
        auto const none = boost::make_shared<TOVA::K7QClip>(path, true, 0, __FILE__, __LINE__);
        ASSERT_TRUE(none->loadVmk());
        EXPECT_EQ(none->getCreativeLut(), std::string());
    }
}

} // namespace
