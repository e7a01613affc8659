/*
 * Checks the mask table model against real generated clips: edits go in through the model, and the
 * results are read back from the clip's mask list, the undo stack and the model's signals. Edits
 * run as commands on the active undo stack, so the fixture's stack shows how many steps an edit
 * took and what they are called. Each command is tied to the clip it was made for, not to the clip
 * in view. The last test goes past the list and decodes a frame, to show that enabled masks alter
 * the picture and disabled ones do not.
 */
#include "PixelMaskTestSupport.h"

#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Clip.h"
#include "ui/grading/pixelmask/PixelMaskingCommands.h"
#include "ui/grading/pixelmask/PixelMaskingTableModel.h"

#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Mask = K7Q::PixelMaskPtr;

using PixelMaskingModel = PixelMaskTest;

TEST_F(PixelMaskingModel, PickingAPixelTwiceGivesOneRowAndPickingADisabledOneEnablesIt)
{
    PixelMaskingTableModel model;
    auto clip = rawClip();
    model.setViewerClip(clip);
    // The spies start after the clip is set, so they count what the picks cause and not the switch
    // of clip.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy redraws(&model, &PixelMaskingTableModel::refreshCurrentVideoWindowFrame);
    int changes = 0;
    clip->pixelMaskChanged.connect([&changes] { ++changes; });

    model.addPixelMask(QPointF(2.9, 3.1));
    // Both picks truncate to pixel (2, 3). The mask is already there and enabled, so the second
    // pick pushes no command and emits nothing, and all the counts below stay at 1.
    model.addPixelMask(QPointF(2.2, 3.8));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), "Add Pixel Mask");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(redraws.count(), 1);

    model.enablePixelMaskChecked(0, false);
    EXPECT_EQ(masksOf(clip), (Masks{{2, 3, false}}));
    model.addPixelMask(QPointF(2.5, 3.5));
    EXPECT_EQ(model.rowCount(), 1) << "the disabled row is enabled, not a second one added";
    EXPECT_EQ(masksOf(clip), (Masks{{2, 3, true}}));
    // Three steps by now: add, disable, and the enable that the third pick turned into.
    ASSERT_EQ(stack().count(), 3);
    EXPECT_EQ(stack().text(2), "Update Pixel Mask");

    // The stack index goes from 3 to 2 to 1 and back to 2, so the mask reads disabled, enabled,
    // disabled.
    stack().undo();
    EXPECT_EQ(masksOf(clip), (Masks{{2, 3, false}})) << "undo gives back the flag the row had";
    stack().undo();
    EXPECT_EQ(masksOf(clip), (Masks{{2, 3, true}}));
    stack().redo();
    EXPECT_EQ(masksOf(clip), (Masks{{2, 3, false}}));

    // Truncated toward zero, not floored.
    model.addPixelMask(QPointF(-0.5, 0.7));
    // The pick at (-0.5, 0.7) lands on (0, 0); flooring would have given -1 for x. It is a new
    // pixel, so its mask is the last in the list.
    EXPECT_EQ(std::get<0>(masksOf(clip).back()), 0);
    EXPECT_EQ(std::get<1>(masksOf(clip).back()), 0);
}

TEST_F(PixelMaskingModel, RowsHeadersAndFlags)
{
    PixelMaskingTableModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 4);
    model.addPixelMask(QPointF(1, 1)); // no clip: nothing
    // With no clip there is no row 0 either. The call must be harmless and leave the stack empty.
    model.enablePixelMaskChecked(0, true);
    model.removePixelMasks({});
    EXPECT_EQ(stack().count(), 0);

    auto clip = rawClip();
    model.setViewerClip(clip);
    for (int i = 0; i < 3; ++i)
        model.addPixelMask(QPointF(10 + i, 20 + i));
    // The masks are (10, 20), (11, 21) and (12, 22). Column 0 shows the row number counted from
    // one, so row 2 reads "3.", while row 1 holds X 11 and Y 21.
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "3.");
    EXPECT_EQ(model.data(model.index(1, 1)).toBool(), true);
    EXPECT_EQ(model.data(model.index(1, 2)).toInt(), 11);
    EXPECT_EQ(model.data(model.index(1, 3)).toInt(), 21);
    EXPECT_FALSE(model.data(model.index(1, 2), Qt::EditRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Enabled");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Y");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(-1, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // The Enabled column cannot be written through setData. The flag changes through
    // enablePixelMaskChecked, which makes it an undo step.
    EXPECT_FALSE(model.setData(model.index(0, 1), false));
    EXPECT_TRUE(model.data(model.index(0, 1)).toBool());
}

TEST_F(PixelMaskingModel, RemovalsComeBackAtTheEndAndRemoveAllInItsOrder)
{
    PixelMaskingTableModel model;
    auto clip = rawClip();
    model.setViewerClip(clip);
    model.addPixelMask(QPointF(1, 1)); // A
    model.addPixelMask(QPointF(2, 2)); // B
    model.addPixelMask(QPointF(3, 3)); // C

    // Three masks make rows 0 to 2, so the index for row 9 matches nothing. It must neither stop
    // the removal of A and B nor touch C.
    model.removePixelMasks({model.index(0, 0), model.index(1, 0), model.index(9, 0)});
    EXPECT_EQ(stack().text(stack().count() - 1), "Remove Pixel Mask(s)");
    EXPECT_EQ(masksOf(clip), (Masks{{3, 3, true}}));
    // Undo does not put masks back in their old rows. The list holds only C at this point; B is
    // appended and then A, which gives C, B, A.
    stack().undo();
    EXPECT_EQ(masksOf(clip), (Masks{{3, 3, true}, {2, 2, true}, {1, 1, true}})) << "B first, then A";
    stack().redo();
    EXPECT_EQ(masksOf(clip), (Masks{{3, 3, true}}));
    stack().undo();

    // The index is used here, not the count. Three adds and one undone removal leave the count at
    // 4 but the index at 3. The new command replaces the undone one, so the count is 4 again,
    // which is before + 1, and its text is at position 3.
    int const before = stack().index();
    PixelMaskingCommands::executeCommand(PixelMaskingCommands::makeRemoveAllPixelMasksCommand(&model, clip));
    EXPECT_EQ(stack().count(), before + 1);
    EXPECT_EQ(stack().text(before), "Remove All Pixel Masks");
    EXPECT_EQ(model.rowCount(), 0);
    stack().undo();
    // Undoing a full removal keeps the order the list had just before it, here C, B, A, unlike the
    // partial removal above.
    EXPECT_EQ(masksOf(clip), (Masks{{3, 3, true}, {2, 2, true}, {1, 1, true}}));
}

TEST_F(PixelMaskingModel, UndoActsOnItsOwnClipAfterTheViewerMovedOn)
{
    PixelMaskingTableModel model;
    auto first = rawClip();
    auto second = rawClip();
    model.setViewerClip(first);
    model.addPixelMask(QPointF(4, 5));
    model.setViewerClip(second);
    // The spy is made after the switch to the second clip, so rows dropped by the switch itself
    // are not counted.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    stack().undo();
    EXPECT_TRUE(first->getPixelMasks().isEmpty());
    EXPECT_EQ(removed.count(), 0) << "another clip's change is no row of this table";
    EXPECT_EQ(model.rowCount(), 0);
    // Redo likewise adds the mask to the first clip while the second is still in view.
    stack().redo();
    EXPECT_EQ(first->getPixelMasks().size(), 1);
}

TEST_F(PixelMaskingModel, WithoutAnActiveStackNothingChanges)
{
    PixelMaskingTableModel model;
    auto clip = rawClip();
    model.setViewerClip(clip);
    model.addPixelMask(QPointF(4, 5));
    // With no active stack in the group, a disable, a new pick and a removal are tried in turn.
    // Each would change the list in its own way, so the single unchanged mask at the end rules out
    // all three.
    pixelMaskApplication()->getUndoGroup()->setActiveStack(nullptr);
    model.enablePixelMaskChecked(0, false);
    model.addPixelMask(QPointF(6, 6));
    model.removePixelMasks({model.index(0, 0)});
    pixelMaskApplication()->getUndoGroup()->setActiveStack(&stack());
    EXPECT_EQ(masksOf(clip), (Masks{{4, 5, true}})) << "an edit that no command carried out";
}

// The full-resolution RGB of the clip's first frame, 16 bits a channel.
std::vector<uint16_t> decodeFirstFrame(TOVA::K7QClip const& clip)
{
    K7QSDK::Clip const* sdk = clip.getClip();
    size_t const width = sdk->Width(), height = sdk->Height();
    // Three samples per pixel: a 64 x 32 clip needs 6144 samples, or 12288 bytes at 384 bytes a
    // row.
    std::vector<uint16_t> pixels(width * height * 3);
    // Darker than as shot: the generated mosaic develops mostly into clipped whites.
    K7QSDK::ImageProcessingSettings settings;
    // The defaults are read first and the exposure is changed afterwards; the other way round they
    // would overwrite it.
    sdk->GetDefaultImageProcessingSettings(settings);
    settings.ExposureCompensation = -4.0f;
    K7QSDK::VideoDecodeJob job;
    // The job only points at the settings and the pixel buffer, so both must stay alive until the
    // decode call below returns.
    job.imageProcessingSettings = &settings;
    job.mode = K7QSDK::ModeDFRP;
    job.pixelType = K7QSDK::PixelRB6I;
    job.outputBuffer = pixels.data();
    job.bytesPerRow = width * 3 * sizeof(uint16_t);
    job.outputBufferSize = pixels.size() * sizeof(uint16_t);
    EXPECT_EQ(sdk->DecodeVideoFrame(0, job), K7QSDK::DecodeOK);
    return pixels;
}

// A flat field with one saturated photosite: the mask at that photosite gives back the field around it,
// within a code; without it (or disabled) the hot photosite shows.
TEST_F(PixelMaskingModel, EnabledMasksReachTheDecoder)
{
    constexpr uint16_t field = 9000;
    constexpr int hotX = 21, hotY = 13;
    pellix::test::K7QFixtureOptions options;
    options.mosaic = [=](k7q::ClipSpec const& spec, unsigned, uint64_t) {
        std::vector<uint16_t> m(size_t(spec.width) * spec.height, field);
        // Photosites are stored row by row, so (21, 13) in a 64 wide mosaic is element 13 * 64 +
        // 21 = 853. The value has every bit of the sensor depth set, 65535 at 16 bits.
        m[size_t(hotY) * spec.width + hotX] = uint16_t((1u << spec.bitDepth) - 1);
        return m;
    };
    PixelMaskingTableModel model;
    auto clip = rawClip("PIN42", 64, 32, options);
    auto const* raw = dynamic_cast<TOVA::K7QClip const*>(clip.get());
    ASSERT_NE(raw, nullptr);
    model.setViewerClip(clip);
    // Decoded before any mask exists. This frame supplies the field level and is also what the
    // disabled mask is compared with at the end.
    std::vector<uint16_t> const plain = decodeFirstFrame(*raw);

    size_t const width = raw->getClip()->Width();
    auto sample = [&](std::vector<uint16_t> const& frame, int x, int y, int c) {
        return int(frame[(size_t(y) * width + size_t(x)) * 3 + size_t(c)]);
    };
    // The developed field, far from the photosite, and not clipped.
    int level[3];
    for (int c = 0; c < 3; ++c) {
        // (5, 25) is 16 columns and 12 rows away from the hot photosite, well outside the window
        // measured below. The bounds leave room for a deviation to show in either direction
        // instead of vanishing in clipping.
        level[c] = sample(plain, 5, 25, c);
        EXPECT_GT(level[c], 2000) << c;
        EXPECT_LT(level[c], 63000) << c;
    }
    // The largest distance from the field over the 7 x 7 pixels around the photosite.
    auto offField = [&](std::vector<uint16_t> const& frame) {
        int worst = 0;
        // The window covers columns 18 to 24 and rows 10 to 16, inside the 64 x 32 frame, so
        // sample needs no bounds check. Moving the photosite to within 3 pixels of an edge would
        // break that.
        for (int y = hotY - 3; y <= hotY + 3; ++y)
            for (int x = hotX - 3; x <= hotX + 3; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(sample(frame, x, y, c) - level[c]));
        return worst;
    };
    // Without this check the masked comparison could pass simply because the photosite never
    // showed.
    EXPECT_GT(offField(plain), 1000) << "the hot photosite shows without a mask";

    model.addPixelMask(QPointF(hotX, hotY));
    std::vector<uint16_t> const masked = decodeFirstFrame(*raw);
    EXPECT_LE(offField(masked), 1) << "the masked neighbourhood is the field";

    model.enablePixelMaskChecked(0, false);
    // The whole frame must match sample for sample, not just the neighbourhood of the photosite.
    EXPECT_EQ(decodeFirstFrame(*raw), plain) << "a disabled mask is not handed over";
}

} // namespace
