#include "ui/lut/LutGeneratorDialog.h"

#include "look/grading/LutCreatorHooks.h"
#include "tests/ui/lut/LutUiTestApplication.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"

#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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
    void choose(TovaDropDown* box, QString const& text)
    {
        int const index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }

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
    EXPECT_FALSE(dialog.hdrPeakNitsControl()->getSpinBox()->isEnabled());
    EXPECT_EQ(dialog.location(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(dialog.colorSpace(), 1);
    EXPECT_EQ(dialog.gamma(), 1005);
    EXPECT_EQ(dialog.toneMap(), 1);
    EXPECT_EQ(dialog.rollOff(), 2);

    EXPECT_EQ(itemsOf(dialog.colorSpaceBox()), (QStringList{"ACES AP0", "Adobe 1998", "DCI-P3", "DCI-P3 D65",
                                                            "ProPhoto", "REC 709", "REC 2020", "XYZ",
                                                            "ZARNWideGamutRGB"}));
    EXPECT_EQ(itemsOf(dialog.gammaBox()), (QStringList{"BT1886", "Gamma 2.2", "Gamma 2.6", "HDR-2084",
                                                       "Hybrid Log-Gamma", "Linear", "LogM4P", "ZARNlogFilm"}));
    EXPECT_EQ(itemsOf(dialog.toneMapBox()),
              (QStringList{"Low Contrast", "Medium Contrast", "High Contrast", "None"}));
    EXPECT_EQ(itemsOf(dialog.rollOffBox()), (QStringList{"Very Soft", "Soft", "Medium", "Hard", "None"}));
    EXPECT_EQ(itemsOf(dialog.cubeSizeBox()), (QStringList{"17", "26", "32", "33", "64", "65"}));
}

TEST_F(LutGeneratorDialogTest, GammaDecidesWhatIsEnabled)
{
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
    EXPECT_EQ(dialog.gammaBox()->currentText(), "BT1886");
    dialog.setGamma(ClipLookTypes::GammaCurveType(1004));
    EXPECT_TRUE(dialog.hdrPeakNitsControl()->getSpinBox()->isEnabled());
    dialog.setColorSpace(ClipLookTypes::ColorSpaceType(106));
    EXPECT_EQ(dialog.colorSpaceBox()->currentText(), "REC 2020");
}

TEST_F(LutGeneratorDialogTest, TypedNitsAndACancelledFolderChoice)
{
    dialog.setGamma(ClipLookTypes::GammaCurveType(1004));
    TovaDoubleSpinBox* const nits = dialog.hdrPeakNitsControl()->getSpinBox();
    nits->selectAll();
    QTest::keyClicks(nits, "1000");
    QTest::keyClick(nits, Qt::Key_Return);
    EXPECT_EQ(dialog.hdrPeakNits(), 1000);

    QString const before = dialog.location();
    QTimer::singleShot(200, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    dialog.onBrowseClicked();
    EXPECT_EQ(dialog.location(), before);
}

TEST(LutGeneratorHooksTest, TheControllersHookRunsThePreselectedDialog)
{
    lutUiApplication();
    LutGeneratorDialog::registerHooks();
    ASSERT_TRUE(LutCreatorHooks::runDialog());
    for (bool accept : {true, false})
    {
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
            EXPECT_EQ(int(choice.colorSpace), 106);
            EXPECT_EQ(int(choice.gamma), 1004);
            EXPECT_EQ(choice.hdrPeakNits, 10000);
            EXPECT_EQ(choice.cubeSize, 33);
            EXPECT_EQ(choice.title, "QLM2 LUT Creator");
        }
    }
    LutCreatorHooks::setHooks({}, {});
}

} // namespace
