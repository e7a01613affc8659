/*
 * Runs the CDL editor in a window that holds a black clip and checks both what it shows and what
 * it puts on the undo stack. The fixture gives the editor a new effect and shows the window before
 * a test body starts. Typed text, a click or a loaded file then goes through the editor into undo
 * commands, and an undo has to bring the earlier values back into the boxes. One edited slope
 * makes one command, while a reset or a chosen correction makes four, with Slope first, so the
 * expected counts grow in fours.
 */
#include "ui/effects/CDLEffectWidget.h"

#include "EffectsTestSupport.h"

#include "clip/kinds/BlackClip.h"
#include "support/ModalScript.h"
#include "ui/widgets/TovaDoubleSpinBox.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

namespace {

using Triple = std::vector<float>;

class CDLEffectWidgetTest : public EffectsTest
{
protected:
    CDLEffectWidgetTest()
    {
        m_window.clip = boost::make_shared<TOVA::BlackClip>();
        m_editor = new CDLEffectWidget(&m_window);
        m_window.setCentralWidget(m_editor);
        m_effect = cdl();
        m_editor->setEffect(m_effect);
        m_window.show();
    }

    FakeMainWindow m_window;
    CDLEffectWidget* m_editor;
    ZarnImageEffectPtr m_effect;
};

TEST_F(CDLEffectWidgetTest, ATypedSlopeIsOneCommandAndItsUndoShowsTheOldValues)
{
    EXPECT_EQ(m_editor->getSlopeValue(), (Triple{1, 1, 1}));
    // Attached before typing, so the zero below covers the edit itself and the later one belongs
    // to the undo alone.
    QSignalSpy batch(m_editor, &EffectsWidget::batchUpdateRequested);
    typeInto(m_editor->box(CDLEffectWidget::Slope, 0), QStringLiteral("1.2"));
    ASSERT_EQ(undo().count(), 1);
    // Only channel 0 was typed, but the text gives the whole triple with two decimals: 1.2 becomes
    // 1.20.
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Set CDL Slope to 1.20, 1.00, 1.00"));
    EXPECT_EQ(batch.count(), 0);
    undo().undo();
    EXPECT_EQ(m_editor->getSlopeValue(), (Triple{1, 1, 1}));
    EXPECT_EQ(batch.count(), 1);
    // An undone command stays on the stack for redo, so the count is still 1.
    EXPECT_EQ(undo().count(), 1);
}

TEST_F(CDLEffectWidgetTest, TheTitleBarResetIsFourCommandsEvenAtTheDefaults)
{
    std::unique_ptr<QWidget> titleBar(m_editor->getTitleBarWidget());
    auto const buttons = titleBar->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click();
    // The effect still holds its defaults, so a reset that skipped unchanged values would push
    // nothing here.
    ASSERT_EQ(undo().count(), 4);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Set CDL Slope to 1.00, 1.00, 1.00"));
    EXPECT_EQ(undo().command(3)->text(), QStringLiteral("Set CDL Saturation to 1.00"));
}

TEST_F(CDLEffectWidgetTest, ChoosingACorrectionOfACollectionIsFourCommandsFromTheShownValues)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("three.ccc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The three corrections differ in slope, offset and saturation, so the values shown tell which
    // one was applied.
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ColorCorrectionCollection xmlns="urn:ASC:CDL:v1.01">
 <ColorCorrection id="a"><SOPNode><Slope>1.1 1.2 1.3</Slope><Offset>0.01 0.02 0.03</Offset><Power>0.9 1.0 1.1</Power></SOPNode><SATNode><Saturation>0.8</Saturation></SATNode></ColorCorrection>
 <ColorCorrection id="b"><SOPNode><Slope>2 2 2</Slope><Offset>0 0 0</Offset><Power>1 1 1</Power></SOPNode><SATNode><Saturation>1.5</Saturation></SATNode></ColorCorrection>
 <ColorCorrection id="c"><SOPNode><Slope>0.5 0.6 0.7</Slope><Offset>-0.1 0 0.1</Offset><Power>1.2 1.2 1.2</Power></SOPNode><SATNode><Saturation>0.5</Saturation></SATNode></ColorCorrection>
</ColorCorrectionCollection>
)");
    file.close();

    // An empty path is what a cancelled file dialog gives.
    m_editor->chooseFile = [](QWidget*) { return QString(); };
    m_editor->onLoadClicked();
    EXPECT_EQ(m_editor->idDropDown()->count(), 0);
    // A file that gives no correction changes nothing and says why.
    QString const missing = dir.filePath(QStringLiteral("gone.cdl"));
    m_editor->chooseFile = [missing](QWidget*) { return missing; };
    {
        // The answer is queued before the load, because the message box blocks onLoadClicked until
        // it is closed.
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Load CDL"), QStringLiteral("OK"));
        m_editor->onLoadClicked();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(
            script.seen()[0].text,
            QStringLiteral("The CDL file %1 could not be loaded: the file does not exist.").arg(missing));
    }
    EXPECT_EQ(m_editor->idDropDown()->count(), 0);
    EXPECT_EQ(undo().count(), 0);

    m_editor->chooseFile = [path](QWidget*) { return path; };
    m_editor->onLoadClicked();
    ASSERT_EQ(m_editor->idDropDown()->count(), 3);
    EXPECT_EQ(m_editor->idDropDown()->itemText(2), QStringLiteral("c"));
    // Filling the list also applies its first correction, a, which makes commands 0 to 3; choosing
    // c adds 4 to 7.
    ASSERT_EQ(undo().count(), 4);
    EXPECT_EQ(m_editor->getSlopeValue(), (Triple{1.1f, 1.2f, 1.3f}));

    m_editor->idDropDown()->setCurrentIndex(2);
    ASSERT_EQ(undo().count(), 8);
    EXPECT_EQ(undo().command(4)->text(), QStringLiteral("Set CDL Slope to 0.50, 0.60, 0.70"));
    EXPECT_EQ(m_editor->getOffsetValue(), (Triple{-0.1f, 0, 0.1f}));
    EXPECT_FLOAT_EQ(static_cast<float>(m_editor->saturationBox()->value()), 0.5f);
    // Takes back only the four commands of c, so the values of a return and not the defaults.
    for (int i = 0; i < 4; ++i)
        undo().undo();
    EXPECT_EQ(m_editor->getSlopeValue(), (Triple{1.1f, 1.2f, 1.3f}));
    EXPECT_EQ(m_editor->getOffsetValue(), (Triple{0.01f, 0.02f, 0.03f}));
    EXPECT_EQ(m_editor->getPowerValue(), (Triple{0.9f, 1.0f, 1.1f}));
    EXPECT_FLOAT_EQ(static_cast<float>(m_editor->saturationBox()->value()), 0.8f);
}

} // namespace
