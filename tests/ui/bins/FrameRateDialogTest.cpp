/*
 * Tests the frame rate dialog from the clip's rate to the numerator and denominator it yields. The
 * rate given to the constructor is matched with the list by its text: an equal entry is selected,
 * otherwise the rate gets an entry of its own in numeric order. The list is the short standard one
 * unless Ctrl is down while the dialog is constructed, so the tests that need the long list hold
 * the key around the constructor.
 */
#include "ui/bins/FrameRateDialog.h"

#include "BinsTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QWindow>

namespace {

QStringList texts(QComboBox const& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

TOVA::framerate_t rate(std::uint64_t numerator, std::uint64_t denominator)
{
    // Both parts become double before the division: 24000 / 1001 has to give about 23.976, where
    // integers would give 23. The denominator must not be 0.
    return {numerator, denominator, double(numerator) / double(denominator)};
}

class FrameRateDialogTest : public BinsTest
{
};

TEST_F(FrameRateDialogTest, TheClipsRateIsSelectedOrPlacedInOrderAndOkYieldsIt)
{
    QStringList const standard = {"23.976", "24", "25", "29.97", "30", "47.952", "48", "59.94", "60", "71.928", "72"};
    struct Case
    {
        std::uint64_t numerator, denominator;
        int insertedAt; // -1: a listed rate is selected
        QString selected;
        unsigned int yieldNumerator, yieldDenominator;
    };
    // insertedAt counts from 0 in the standard list: 50 falls between 48 at 6 and 59.94, so it
    // takes 7; 119.88 goes behind the last entry as 11, and 12.5 goes before the first as 0.
    Case const cases[] = {
        {24000, 1001, -1, "23.976", 24000, 1001},
        {23976, 1000, -1, "23.976", 24000, 1001}, // equal texts select the preset
        {50, 1, 7, "50", 50, 1},
        {120000, 1001, 11, "119.88", 120000, 1001},
        // The clip's own rate stays what it is, though its text has a point.
        {25, 2, 0, "12.5", 25, 2},
        {12500, 1000, 0, "12.5", 12500, 1000},
        {(std::uint64_t(1) << 32) + 30000, 1000, -1, "30", 30000, 1000}, // low 32 bits
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.selected.toStdString() + " from " + std::to_string(each.numerator));
        FrameRateDialog dialog(rate(each.numerator, each.denominator));
        auto* const box = dialog.findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        // A fresh copy for each case, so one inserted rate does not show up in the next
        // comparison.
        QStringList expected = standard;
        if (each.insertedAt >= 0)
            expected.insert(each.insertedAt, each.selected);
        EXPECT_EQ(texts(*box), expected);
        EXPECT_EQ(box->currentText(), each.selected);
        dialog.accept();
        EXPECT_EQ(dialog.numerator(), each.yieldNumerator);
        EXPECT_EQ(dialog.denominator(), each.yieldDenominator);
    }
}

TEST_F(FrameRateDialogTest, ChoosingAnEntryYieldsItsPresetOrTheRateItsTextNames)
{
    // Ctrl held while the dialog opens gives the full list.
    QWindow window;
    // The simulated key press needs a shown window to be delivered to; through it Qt's record of
    // the held modifiers changes.
    window.show();
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    FrameRateDialog full(rate(50, 1));
    // Released right after the constructor; otherwise the dialog made further down would also open
    // with the full list.
    QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    auto* const box = full.findChild<QComboBox*>();
    // The ends and the count fit two entries for each whole rate from 1 to 200, one over 1001 and
    // one over 1000: 1000/1001 is "0.999" and 200000/1000 is "200". A rate of 50 is already among
    // them, so nothing is inserted.
    ASSERT_EQ(box->count(), 400); // 50 is listed as 50000/1000
    EXPECT_EQ(box->itemText(0), "0.999");
    EXPECT_EQ(box->itemText(399), "200");
    EXPECT_EQ(box->currentText(), "50");
    EXPECT_EQ(box->currentData().toInt(), 8);

    struct Choice
    {
        QString text;
        unsigned int numerator, denominator;
    };
    Choice const choices[] = {{"0.999", 1000, 1001}, {"12", 12000, 1000}, {"23.976", 24000, 1001},
                              {"199.8", 200000, 1001}, {"200", 200000, 1000}};
    for (Choice const& choice : choices) {
        SCOPED_TRACE(choice.text.toStdString());
        box->setCurrentIndex(box->findText(choice.text));
        EXPECT_EQ(full.numerator(), choice.numerator);
        EXPECT_EQ(full.denominator(), choice.denominator);
    }

    FrameRateDialog odd(rate(25, 2));
    // Ctrl is up here, so this is the short list of 11 plus the clip's own 12.5.
    EXPECT_EQ(odd.findChild<QComboBox*>()->count(), 11 + 1);
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    FrameRateDialog oddFull(rate(25, 2));
    QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    auto* const oddBox = oddFull.findChild<QComboBox*>();
    ASSERT_EQ(oddBox->count(), 401);
    // With two entries per whole rate, "12" is entry 23, so 12.5 takes 24 and the later ones move
    // up by one.
    EXPECT_EQ(oddBox->itemText(24), "12.5"); // after "12"
    EXPECT_EQ(oddBox->currentIndex(), 24);
    EXPECT_EQ(oddFull.numerator(), 25u);
}

TEST_F(FrameRateDialogTest, RateTextsAndTheNote)
{
    // Three decimals with the trailing zeros cut: 30000/1001 is 29.970, shown as "29.97", and
    // 24000/1000 loses its point as well.
    EXPECT_EQ(FrameRateDialog::getFrameRateString(24000ul, 1001ul), "23.976");
    EXPECT_EQ(FrameRateDialog::getFrameRateString(30000ul, 1001ul), "29.97");
    EXPECT_EQ(FrameRateDialog::getFrameRateString(24000ul, 1000ul), "24");
    EXPECT_EQ(FrameRateDialog::getFrameRateString(200000ul, 1001ul), "199.8");
    FrameRateDialog dialog(rate(24, 1));
    bool note = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        note = note || label->text() == "Note: Embedded K7Q audio will be disabled";
    EXPECT_TRUE(note);
}

} // namespace
