/*
 * Checks the LUT creator dialog on its own, through the hook that the grading controller calls,
 * and by the whole way from the controller's command to a cube file on disk. The dialog cases read
 * its menus and choices and check which fields a gamma enables. The hook cases run modal dialogs,
 * which block the caller, so the answers are set up beforehand by a timer or a script. The hooks
 * and the preferences path are shared by the whole program, so the cases that set them clear them
 * at their end.
 */
#include "ui/lut/LutGeneratorDialog.h"

#include "core/TovaSettings.h"
#include "decode/sdk/Sdk.h"
#include "grading/ColorCorrection.h"
#include "grading/LutCreatorHooks.h"
#include "imaging/core/Context.h"
#include "lut/LUTLoader.h"
#include "support/ModalScript.h"
#include "support/OpenListKeys.h"
#include "support/TempDir.h"
#include "tests/lut/LutTestFiles.h"
#include "tests/ui/lut/LutUiTestApplication.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

QStringList itemsOf(QComboBox const* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class LutGeneratorDialogTest : public ::testing::Test
{
protected:
    // A text missing from the box gives index -1 and a failure. The ASSERT leaves this helper
    // alone; the calling test goes on.
    void choose(TovaDropDown* box, QString const& text)
    {
        int const index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }

    // The application must exist before any widget, and members are built in order of declaration,
    // so it stands before the dialog.
    WithLutUiApplication app;
    LutGeneratorDialog dialog;
};

TEST_F(LutGeneratorDialogTest, StartsWithTheDefaultsAndMenusInCollatedOrder)
{
    EXPECT_EQ(dialog.windowTitle(), "QLM2 LUT Creator");
    EXPECT_EQ(dialog.colorSpaceBox()->currentText(), "REC 709");
    EXPECT_EQ(dialog.gammaBox()->currentText(), "BT1886");
    EXPECT_EQ(dialog.toneMapBox()->currentText(), "Medium Contrast");
    EXPECT_EQ(dialog.rollOffBox()->currentText(), "Medium");
    EXPECT_EQ(dialog.cubeSize(), 33);
    EXPECT_EQ(dialog.hdrPeakNits(), 10000);
    // The peak is set to 10000 from the start but cannot be edited, as BT1886 is not an HDR curve.
    EXPECT_FALSE(dialog.hdrPeakNitsControl()->getSpinBox()->isEnabled());
    EXPECT_EQ(dialog.location(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // These are the numbers behind the chosen entries. They are fixed here because the entries'
    // places in the sorted menus say nothing about them.
    EXPECT_EQ(dialog.colorSpace(), 1);
    EXPECT_EQ(dialog.gamma(), 1005);
    EXPECT_EQ(dialog.toneMap(), 1);
    EXPECT_EQ(dialog.rollOff(), 2);

    // Numbers in the names sort by value, so REC 709 comes before REC 2020; a plain comparison of
    // characters would turn them round.
    EXPECT_EQ(itemsOf(dialog.colorSpaceBox()), (QStringList{"ACES AP0", "Adobe 1998", "DCI-P3", "DCI-P3 D65",
                                                            "ProPhoto", "REC 709", "REC 2020", "XYZ",
                                                            "ZARNWideGamutRGB"}));
    EXPECT_EQ(itemsOf(dialog.gammaBox()), (QStringList{"BT1886", "Gamma 2.2", "Gamma 2.6", "HDR-2084",
                                                       "Hybrid Log-Gamma", "Linear", "LogM4P", "ZARNlogFilm"}));
    // The contrast and roll-off menus go by strength with None last, not by the alphabet.
    EXPECT_EQ(itemsOf(dialog.toneMapBox()),
              (QStringList{"Low Contrast", "Medium Contrast", "High Contrast", "None"}));
    EXPECT_EQ(itemsOf(dialog.rollOffBox()), (QStringList{"Very Soft", "Soft", "Medium", "Hard", "None"}));
    EXPECT_EQ(itemsOf(dialog.cubeSizeBox()), (QStringList{"17", "26", "32", "33", "64", "65"}));
}

TEST_F(LutGeneratorDialogTest, GammaDecidesWhatIsEnabled)
{
    // The HDR curve enables the peak and the tone mapping, the two log curves neither, and BT1886
    // the tone mapping alone. BT1886 comes last, so the box stands there for the step after the
    // loop.
    struct Case
    {
        QString gamma;
        bool hdr, toneMap;
    } const cases[] = {{"HDR-2084", true, true}, {"LogM4P", false, false}, {"ZARNlogFilm", false, false},
                       {"BT1886", false, true}};
    for (Case const& c : cases)
    {
        choose(dialog.gammaBox(), c.gamma);
        EXPECT_EQ(dialog.hdrPeakNitsControl()->getSpinBox()->isEnabled(), c.hdr) << c.gamma.toStdString();
        EXPECT_EQ(dialog.toneMapBox()->isEnabled(), c.toneMap) << c.gamma.toStdString();
        EXPECT_EQ(dialog.rollOffBox()->isEnabled(), c.toneMap) << c.gamma.toStdString();
    }
    dialog.setGamma(ClipLookTypes::GammaCurveType(1006)); // not offered
    // A value that is not in the menu must not leave the box empty or on some other entry.
    EXPECT_EQ(dialog.gammaBox()->currentText(), "BT1886");
    // 1004 is the HDR curve, so setting it from code must enable the peak field just as a choice
    // in the menu does.
    dialog.setGamma(ClipLookTypes::GammaCurveType(1004));
    EXPECT_TRUE(dialog.hdrPeakNitsControl()->getSpinBox()->isEnabled());
    dialog.setColorSpace(ClipLookTypes::ColorSpaceType(106));
    EXPECT_EQ(dialog.colorSpaceBox()->currentText(), "REC 2020");
}

TEST_F(LutGeneratorDialogTest, TypedNitsAndACancelledFolderChoice)
{
    // The peak field takes keys only while an HDR curve is chosen.
    dialog.setGamma(ClipLookTypes::GammaCurveType(1004));
    TovaDoubleSpinBox* const nits = dialog.hdrPeakNitsControl()->getSpinBox();
    nits->selectAll();
    QTest::keyClicks(nits, "1000");
    QTest::keyClick(nits, Qt::Key_Return);
    EXPECT_EQ(dialog.hdrPeakNits(), 1000);

    QString const before = dialog.location();
    // The folder dialog blocks inside onBrowseClicked, so the timer is set first and fires in the
    // dialog's own event loop. Closing it there counts as a cancel, and the location stays.
    QTimer::singleShot(200, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    dialog.onBrowseClicked();
    EXPECT_EQ(dialog.location(), before);
}

// The user fills the dialog by keyboard: Return and Escape in each open list choose or keep an entry there,
// and neither writes a LUT nor closes the dialog.
TEST_F(LutGeneratorDialogTest, AnOpenListTakesItsOwnReturnAndEscape)
{
    // The spies cover both ways the dialog can end, so a key that slips through the list to the
    // dialog's buttons is counted.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    for (TovaDropDown* const box : {dialog.colorSpaceBox(), dialog.gammaBox(), dialog.toneMapBox()}) {
        SCOPED_TRACE(box->currentText().toStdString());
        box->setFocus();
        pellix::test::expectOpenListTakesKey(box, Qt::Key_Escape);
        pellix::test::expectOpenListTakesKey(box, Qt::Key_Return);
    }
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(rejected.count(), 0);
    dialog.hide();
}

TEST(LutGeneratorHooksTest, TheControllersHookRunsThePreselectedDialog)
{
    lutUiApplication();
    LutGeneratorDialog::registerHooks();
    // The hook is an empty function until it is registered, and calling it then would throw.
    ASSERT_TRUE(LutCreatorHooks::runDialog());
    for (bool accept : {true, false})
    {
        // The call below does not return until the dialog ends, so the answer has to be waiting in
        // the event loop. The flag is captured by value, as the lambda runs later.
        QTimer::singleShot(200, [accept] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                accept ? dialog->accept() : dialog->reject();
        });
        LutCreatorChoice choice;
        bool const ran = LutCreatorHooks::runDialog()(ClipLookTypes::ColorSpaceType(106),
                                                      ClipLookTypes::GammaCurveType(1004), choice);
        EXPECT_EQ(ran, accept);
        if (accept)
        {
            // The colour space and gamma come back as they were handed in, which shows that they
            // were preselected. The peak, cube size and title are the dialog's own defaults.
            EXPECT_EQ(int(choice.colorSpace), 106);
            EXPECT_EQ(int(choice.gamma), 1004);
            EXPECT_EQ(choice.hdrPeakNits, 10000);
            EXPECT_EQ(choice.cubeSize, 33);
            EXPECT_EQ(choice.title, "QLM2 LUT Creator");
        }
    }
    // Empty hooks keep this dialog from opening in later tests that use the controller.
    LutCreatorHooks::setHooks({}, {});
}

// The user's way: the grading controller's command opens the real dialog, the user picks a folder and a
// cube size and presses OK; a new file appears in the folder, beside (not over) the one already there,
// and it reads in OpenColorIO as in our loader.
TEST(LutGeneratorHooksTest, TheDialogsFolderGetsANewCubeThatOpenColorIoReads)
{
    lutUiApplication();
    char const* sdkFolder = std::getenv("K7QSDKPATH");
    ASSERT_EQ(K7QSDK::InitializeSdk(sdkFolder ? sdkFolder : "", K7QSDK::ApplicationOptions), 0);
    pellix::test::TempDir home;
    // The path is set before the controller is made, so that it works on preferences in a
    // temporary folder and not on the user's own.
    TovaSettings::App_Preferences_Path = QString::fromStdString(home.file("preferences.ini"));
    pellix::test::TempDir luts;
    QString const folder = QString::fromStdString(luts.path());
    // This is the name the dialog would give its file, so the new cube has to find another one.
    QString const taken = QDir(folder).filePath(QStringLiteral("REC 709 BT1886 17.cube"));
    {
        // The inner block closes the file, so its text is on disk before the dialog looks at the
        // folder.
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    LutGeneratorDialog::registerHooks();
    ColorCorrection controller;

    pellix::test::ModalScript script;
    // The step returns false for a widget that is not the dialog, or when a part of it is not
    // found, and true once OK has been clicked. Its captures by reference are good because the
    // command runs while they are still alive.
    script.then([&](QWidget* widget) {
        auto* dialog = qobject_cast<LutGeneratorDialog*>(widget);
        if (!dialog)
            return false;
        dialog->cubeSizeBox()->setCurrentIndex(dialog->cubeSizeBox()->findText(QStringLiteral("17")));
        QLineEdit* edit = nullptr;
        // Other fields of the dialog have line edits too, so the right one is known by its text,
        // the current location.
        for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
            if (field->text() == dialog->location())
                edit = field;
        if (!edit)
            return false;
        edit->selectAll();
        QTest::keyClicks(edit, folder);
        QAbstractButton* const ok = pellix::test::findButton(dialog, QStringLiteral("OK"));
        if (!ok)
            return false;
        ok->click();
        return true;
    });
    // The message after saving bears the same title as the dialog. It is answered as a separate
    // step, so that the command can return.
    script.answer(QStringLiteral("QLM2 LUT Creator"), QStringLiteral("OK"));
    // Blocks until both the dialog and the message have been answered by the script.
    controller.createCreativeLut();
    EXPECT_TRUE(script.done());

    QString const written = QDir(folder).filePath(QStringLiteral("REC 709 BT1886 17 (2).cube"));
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].text.toStdString(), ("3D LUT saved successfully.\n" + written).toStdString());
    // Hidden files are listed too, so a leftover temporary file with a dot name would show. Sorted
    // by name, the file with (2) comes first, because a space sorts before a dot.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files | QDir::Hidden),
        (QStringList{QStringLiteral("REC 709 BT1886 17 (2).cube"), QStringLiteral("REC 709 BT1886 17.cube")}))
        << "no temporary file is left";
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old content proves that the existing file was neither replaced nor written to.
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));

    ZarnImageProcessing::Context context{2};
    boost::shared_ptr<void> const table = LUTLoader::load3DLUT(&context, written.toStdString(), 17, false);
    ASSERT_TRUE(table);
    // The cube is sampled at its own 17 steps for each channel, so the comparison is between
    // stored entries, and differences in how two readers interpolate between them play no part.
    std::vector<float> const expected =
        luttest::applyFiles({written.toStdString()}, luttest::latticeGrid(17));
    float const* const ours = static_cast<float const*>(table.get());
    // Keeps the largest difference over all values, so one wrong entry is enough to fail and is
    // not averaged away.
    float worst = 0.0f;
    for (std::size_t i = 0; i < expected.size(); ++i)
        worst = std::max(worst, std::fabs(ours[i] - expected[i]));
    EXPECT_LE(worst, 1e-5f);

    LutCreatorHooks::setHooks({}, {});
    TovaSettings::App_Preferences_Path.clear();
}

} // namespace
