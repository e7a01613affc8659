/*
 * Opens the stills dialog on small sequences and checks what reaches the clip when it is accepted,
 * cancelled or closed. Tests set values on the clip first, since the dialog takes them over when
 * it is populated, then change the boxes or delete a row, end the dialog and read the clip back.
 * Look changes go to the clip as they are made, while row edits depend on the dialog's transaction
 * being committed.
 */
#include "ui/stills/Dialog.h"

#include "StillsEditorSupport.h"
#include "support/QtPrinters.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/stills/NotifyResizeLabel.h"

#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace plx::still_sequence;
using stillstest::Sequence;

namespace {

class DialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { pellix::test::startSharedTimelineContext(); }

    std::unique_ptr<Dialog> open() { return open(sequence); }
    // Static, so a test can pass a sequence of its own in place of the fixture's.
    static std::unique_ptr<Dialog> open(Sequence& sequence)
    {
        auto dialog = std::make_unique<Dialog>(sequence.clip);
        dialog->populateAndShow();
        return dialog;
    }
    // An edit as the editor makes it: under its lock, inside the dialog's transaction.
    static void deleteFirstRow(Dialog& dialog)
    {
        boost::lock_guard<boost::mutex> lock(dialog.editor()->mutex());
        dialog.transaction()->clip->applyCmd(TOVA::DeleteCmd{0, 1});
        // The command goes straight to the clip, so the flag is set by hand; each way of ending
        // the dialog has to clear it again.
        dialog.transaction()->modified = true;
    }

    // A new fixture is built for each test, so each one starts with three files.
    Sequence sequence{3};
};

} // namespace

TEST_F(DialogTest, FrameRatesOutsideTheListBecomeTheFirstEntry)
{
    // An empty chosen text leaves the box as the dialog filled it.
    struct Case
    {
        std::uint64_t numerator, denominator;
        QString shown, chosen;
        std::uint64_t acceptedNumerator, acceptedDenominator;
    };
    // 30000/1001 is in the list and comes back unchanged. 60000/1000 is 60 and has no entry, so
    // the box shows 23.98 and accepting writes 24000/1001. The last case picks another entry and
    // gets its exact fraction.
    for (Case const& c :
         {Case{30000, 1001, "29.97", {}, 30000, 1001}, Case{60000, 1000, "23.98", {}, 24000, 1001},
          Case{24000, 1001, "23.98", "59.94", 60000, 1001}}) {
        // The cases share one clip, so the rate accepted by the case before is replaced before
        // opening. The cast keeps the fraction: integer division would turn 29.97 into 29.
        sequence.clip->set_frame_rate({c.numerator, c.denominator, double(c.numerator) / c.denominator});
        auto dialog = open();
        EXPECT_EQ(dialog->frameRateBox()->currentText(), c.shown);
        if (!c.chosen.isEmpty())
            dialog->frameRateBox()->setCurrentText(c.chosen);
        dialog->handleAcceptClicked();
        TOVA::framerate_t const rate = sequence.clip->frame_rate_ex();
        EXPECT_EQ(rate.numerator, c.acceptedNumerator);
        EXPECT_EQ(rate.denominator, c.acceptedDenominator);
        EXPECT_DOUBLE_EQ(rate.fps, double(c.acceptedNumerator) / c.acceptedDenominator);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(DialogTest, ColourSpacesOutsideTheListAcceptAsRec709)
{
    sequence.clip->setColorSpace(ClipLookTypes::ColorSpaceCameraRGB);
    sequence.clip->setGammaCurve(ClipLookTypes::Gamma2_6);
    auto dialog = open();
    EXPECT_EQ(dialog->colorSpaceBox()->currentText(), QStringLiteral("REC 709"));
    EXPECT_EQ(dialog->gammaBox()->currentText(), QStringLiteral("Gamma 2.6"));
    EXPECT_EQ(dialog->getSelectedGammaCurve(), ClipLookTypes::Gamma2_6);

    // A second populate only shows; a sidecar read selects the clip's values again.
    sequence.clip->setColorSpace(ClipLookTypes::ColorSpaceXYZ);
    dialog->populateAndShow();
    EXPECT_EQ(dialog->colorSpaceBox()->currentText(), QStringLiteral("REC 709"));
    sequence.clip->vmkLoadFinished();
    EXPECT_EQ(dialog->colorSpaceBox()->currentText(), QStringLiteral("XYZ"));
    // The clip gets an unlisted space again while the box still stands on XYZ. Choosing index 0 is
    // then a real change of the box, and the clip's value shows whether it was passed on.
    sequence.clip->setColorSpace(ClipLookTypes::ColorSpaceCameraRGB);
    dialog->colorSpaceBox()->setCurrentIndex(0);
    EXPECT_EQ(sequence.clip->colorSpace(), ClipLookTypes::ColorSpaceRec709) << "applied live";

    // Both counters start after the live change, so the single counts belong to accepting alone.
    QSignalSpy reordered(dialog.get(), &Dialog::sigFramesReordered);
    int lookChanged = 0;
    auto const connection = sequence.clip->currentLookChanged.connect([&] { ++lookChanged; });
    dialog->handleAcceptClicked();
    EXPECT_EQ(sequence.clip->colorSpace(), ClipLookTypes::ColorSpaceRec709);
    EXPECT_EQ(reordered.size(), 1);
    EXPECT_EQ(lookChanged, 1);
    // The clip belongs to the fixture and outlives the local counter that the slot refers to.
    connection.disconnect();
}

TEST_F(DialogTest, OnlyAcceptKeepsTheFrameEditsAndOnlyCancelRestoresTheGamma)
{
    enum class End
    {
        Accept,
        Cancel,
        Close
    };
    struct Case
    {
        End end;
        int files;
        ClipLookTypes::GammaCurveType gamma;
    };
    // The delete takes three files to two and only accepting keeps it. The gamma is already Linear
    // by then, and only cancelling puts Rec709 back; a plain close undoes the files but leaves
    // Linear.
    for (Case const& c :
         {Case{End::Accept, 2, ClipLookTypes::GammaLinear}, Case{End::Cancel, 3, ClipLookTypes::GammaRec709},
          Case{End::Close, 3, ClipLookTypes::GammaLinear}}) {
        // Hides the fixture's sequence, because the accepting case leaves its clip one file short.
        Sequence sequence(3);
        sequence.clip->setGammaCurve(ClipLookTypes::GammaRec709);
        auto dialog = open(sequence);
        dialog->gammaBox()->setCurrentText(QStringLiteral("Linear"));
        EXPECT_EQ(sequence.clip->gammaCurve(), ClipLookTypes::GammaLinear);
        deleteFirstRow(*dialog);
        EXPECT_EQ(sequence.names().size(), 2);
        // Taken now because its flags are read after the dialog is gone.
        auto const transaction = dialog->transaction();
        if (c.end == End::Accept)
            dialog->handleAcceptClicked();
        else if (c.end == End::Cancel)
            dialog->handleCancelClicked();
        else
            dialog->close();
        // Destroyed before the checks, so they cover whatever its destructor does too.
        dialog.reset();
        EXPECT_EQ(sequence.names().size(), c.files) << int(c.end);
        EXPECT_EQ(sequence.clip->gammaCurve(), c.gamma) << int(c.end);
        EXPECT_EQ(transaction->committed, c.end == End::Accept);
        EXPECT_FALSE(transaction->modified);
        EXPECT_EQ(sequence.clip->frame_count(), long(c.files));
        EXPECT_FALSE(sequence.clip->isFileMapTransactionOpen());
    }
}

TEST_F(DialogTest, TheMiniViewFitsTwoToOneIntoItsLabel)
{
    auto dialog = open();
    QPixmap thumbnail(640, 320);
    thumbnail.fill(Qt::red);
    dialog->handleThumbnailUpdate(thumbnail);
    // The tighter side decides: width 300 allows a height of 150, and height 220 allows a width of
    // 440.
    for (auto const& [size, shown] :
         {std::pair{QSize(300, 400), QSize(300, 150)}, std::pair{QSize(800, 220), QSize(440, 220)}}) {
        dialog->onMiniViewSizeChanged(size.width(), size.height());
        EXPECT_EQ(dialog->miniView()->pixmap(Qt::ReturnByValue).size(), shown);
    }
}
