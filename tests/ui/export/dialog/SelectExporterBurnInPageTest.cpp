/*
 * Drives the burn-in and audio pages on their own, outside the dialog: a preset goes in through
 * setPreset, controls are read or changed, and getPreset writes the result into the preset's first
 * format, which is then compared. The tests fix how stored values the controls cannot show are
 * replaced, what a disabled section keeps, and how channel boxes become bits of a mask. Within a
 * test the steps build on each other, because page and preset carry over from one block to the
 * next.
 */
#include "ui/export/ExportUiTestSupport.h"

#include "export/formats/ExportPreset.h"
#include "imaging/cpu/blit/ZarnImageBlitRegionDrawText.h"
#include "ui/export/dialog/SelectExporterAudioPage.h"
#include "ui/export/dialog/SelectExporterBurnInPage.h"
#include "ui/export/settings/MetadataEditorWidget.h"
#include "ui/widgets/TovaColorButton.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <boost/make_shared.hpp>

using exportuitest::ExportUiTest;

namespace {

// The pages work on the first format, and a preset without one leaves the burn-in page unchanged,
// so a test needs at least this one.
ExportPreset presetWithFormat()
{
    ExportPreset preset;
    preset.formats.append(boost::make_shared<ExportFormat>());
    return preset;
}

} // namespace

class SelectExporterBurnInPageTest : public ExportUiTest
{
};

TEST_F(SelectExporterBurnInPageTest, FontsAreListedOnlyWhenTheRendererHasThem)
{
    SelectExporterBurnInPage page;
    QStringList expected;
    // The position is the font number minus one: number 8 reads names[7], "DejaVu Sans Mono".
    // Reordering the names breaks the comparison.
    char const* const names[] = {"Letter Gothic", "Monaco",      "Courier",    "Lucida Type",
                                 "Andale Mono",   "OCRA",        "Orator Std", "DejaVu Sans Mono"};
    for (int number = 1; number <= 8; ++number) {
        if (ZarnImageBlitRegionDrawText::isFontAvailable(number))
            expected << QString::fromLatin1(names[number - 1]);
    }
    QStringList listed;
    for (int i = 0; i < page.fontBox()->count(); ++i)
        listed << page.fontBox()->itemText(i);
    EXPECT_EQ(listed, expected);
    // Keeps the comparison above from passing on two empty lists, and gives index 0 below an entry
    // to stand for.
    EXPECT_TRUE(listed.contains(QStringLiteral("DejaVu Sans Mono")));
    EXPECT_EQ(page.watermarkFontBox()->count(), page.fontBox()->count());

    // A new format's watermark font 0 shows the first font, and saving stores that font's number.
    ExportPreset preset = presetWithFormat();
    // 99 lies outside the numbers 1 to 8 listed above, so no entry carries it. The page falls back
    // to index 0, and getPreset replaces 99 with that entry's number.
    preset.formats.first()->burnInFont = 99;
    page.setPreset(preset);
    EXPECT_EQ(page.fontBox()->currentIndex(), 0);
    EXPECT_EQ(page.watermarkFontBox()->currentIndex(), 0);
    page.getPreset(preset);
    EXPECT_EQ(preset.formats.first()->burnInFont, page.fontBox()->itemData(0).toInt());
    EXPECT_EQ(preset.formats.first()->watermarkFont, page.watermarkFontBox()->itemData(0).toInt());
}

TEST_F(SelectExporterBurnInPageTest, DisabledSectionsKeepTheirAlwaysOnControlsAndValues)
{
    SelectExporterBurnInPage page;
    ExportPreset preset = presetWithFormat();
    // A reference into the preset: getPreset must write into this same format object, or the
    // expectations on it below would read old values.
    ExportFormat& format = *preset.formats.first();
    // A stored count of 0 is shown as 1, and 120 entered further down is stored as 99: the box
    // holds the count within 1 to 99.
    format.displayOnFramesCount = 0;
    format.upperLeftPattern = QStringLiteral("|Clip Name|_A");
    format.boxColor = QColor(1, 2, 3, 4);
    page.setPreset(preset);
    EXPECT_EQ(page.frameCountBox()->value(), 1);
    EXPECT_FALSE(page.enabledBox()->isChecked());
    EXPECT_FALSE(page.fontBox()->isEnabled());
    EXPECT_FALSE(page.heightBox()->isEnabled());
    EXPECT_FALSE(page.locationBox()->isEnabled());
    EXPECT_FALSE(page.cornerEditor(SelectExporterBurnInPage::UpperLeft)->isEnabled());
    EXPECT_FALSE(page.boxColorButton()->isEnabled());
    EXPECT_TRUE(page.displayBox()->isEnabled());
    EXPECT_TRUE(page.frameCountBox()->isEnabled());
    EXPECT_FALSE(page.watermarkFontBox()->isEnabled());
    EXPECT_FALSE(page.watermarkTextEditor()->isEnabled());
    EXPECT_TRUE(page.watermarkLocationXBox()->isEnabled());

    page.displayBox()->setCurrentIndex(2);
    page.frameCountBox()->setValue(120);
    page.watermarkLocationXBox()->setValue(640);
    page.getPreset(preset);
    EXPECT_EQ(format.displayOnFrames, 2);
    EXPECT_EQ(format.displayOnFramesCount, 99);
    EXPECT_EQ(format.watermarkLocationX, 640);
    // The corner editor and colour button are disabled at this point, yet saving must return the
    // pattern and colour that were loaded, not blanks.
    EXPECT_EQ(format.upperLeftPattern, QStringLiteral("|Clip Name|_A"));
    EXPECT_EQ(format.boxColor, QColor(1, 2, 3, 4));

    page.enabledBox()->setChecked(true);
    page.watermarkEnabledBox()->setChecked(true);
    EXPECT_TRUE(page.fontBox()->isEnabled());
    EXPECT_TRUE(page.cornerEditor(SelectExporterBurnInPage::LowerRight)->isEnabled());
    EXPECT_TRUE(page.watermarkTextEditor()->isEnabled());
    page.heightBox()->setValue(7.5f);
    page.getPreset(preset);
    EXPECT_TRUE(format.burnInEnabled);
    EXPECT_TRUE(format.watermarkEnabled);
    EXPECT_FLOAT_EQ(format.burnInHeight, 7.5f);

    // No format: the page stays as it was.
    page.setPreset(ExportPreset());
    // The box was ticked above, while a new format left it clear at the start of the test, so a
    // reset to defaults would show here.
    EXPECT_TRUE(page.enabledBox()->isChecked());
}

TEST_F(SelectExporterBurnInPageTest, TheAudioMaskHoldsTheCheckedChannels)
{
    SelectExporterAudioPage page;
    ExportPreset preset = presetWithFormat();
    EXPECT_EQ(preset.formats.first()->trackAudioMask, 0xFFFFFFFFu);
    page.setPreset(preset);
    EXPECT_TRUE(page.enabledBox()->isChecked());
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(page.channelBox(n)->isChecked()) << n;
    page.getPreset(preset);
    // Channel n is bit n - 1, so twelve checked boxes give 2^12 - 1 = 4095. The higher bits of the
    // default mask are dropped by the first save.
    EXPECT_EQ(preset.formats.first()->trackAudioMask, 4095u);

    page.clearAllButton()->click();
    page.channelBox(1)->setChecked(true);
    page.channelBox(3)->setChecked(true);
    page.getPreset(preset);
    // Channel 1 is bit 0 and channel 3 is bit 2: 1 + 4 = 5.
    EXPECT_EQ(preset.formats.first()->trackAudioMask, 5u);

    page.enabledBox()->setChecked(false);
    EXPECT_FALSE(page.channelBox(1)->isEnabled());
    EXPECT_FALSE(page.selectAllButton()->isEnabled());
    page.getPreset(preset);
    // Channels 1 and 3 were last set to checked, so the 0 comes from "Enabled" being off and not
    // from empty boxes.
    EXPECT_EQ(preset.formats.first()->trackAudioMask, 0u);

    // Enabled without a channel stores 0; loading it again unchecks "Enabled" and keeps the boxes.
    page.enabledBox()->setChecked(true);
    page.clearAllButton()->click();
    page.channelBox(7)->setChecked(false);
    page.getPreset(preset);
    EXPECT_EQ(preset.formats.first()->trackAudioMask, 0u);
    // Ticked after the save, so the preset still holds 0 while the page shows a channel; the load
    // below must not clear this box.
    page.channelBox(2)->setChecked(true);
    page.setPreset(preset);
    EXPECT_FALSE(page.enabledBox()->isChecked());
    EXPECT_FALSE(page.channelBox(2)->isEnabled());
    EXPECT_TRUE(page.channelBox(2)->isChecked());

    // Bits above channel 12 are ignored.
    preset.formats.first()->trackAudioMask = (std::uint64_t(1) << 40) | 0x802u;
    page.setPreset(preset);
    page.getPreset(preset);
    // 0x802 is 2048 + 2, bits 11 and 1, so channels 12 and 2 survive the round trip and bit 40
    // does not.
    EXPECT_EQ(preset.formats.first()->trackAudioMask, 0x802u);
}
