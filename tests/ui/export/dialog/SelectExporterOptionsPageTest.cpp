/*
 * Drives two export dialog pages through their widgets and checks what they show and what they
 * write to an ExportPreset. Data goes both ways: setPreset loads a preset into the boxes, and
 * getPreset writes the boxes back into a preset the caller owns. Between the two, the tests tick,
 * type and slide, then check how one control enables, clamps or clears another. Each test builds
 * its own page, so no widget state passes from one to the next.
 */
#include "ui/export/ExportUiTestSupport.h"

#include "export/formats/ExportPreset.h"
#include "ui/export/dialog/SelectExporterFramesPage.h"
#include "ui/export/dialog/SelectExporterOptionsPage.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <boost/make_shared.hpp>

using exportuitest::ExportUiTest;

class SelectExporterOptionsPageTest : public ExportUiTest
{
};

TEST_F(SelectExporterOptionsPageTest, ANewPageShowsItsDefaultsAndFillsThemIn)
{
    SelectExporterOptionsPage page;
    EXPECT_EQ(page.scalingBox()->currentText(), QStringLiteral("Mitchell (smoother)"));
    EXPECT_EQ(page.timecodeBox()->currentText(), QStringLiteral("Absolute"));
    EXPECT_EQ(page.mode3dBox()->currentText(), QStringLiteral("Disabled"));
    EXPECT_TRUE(page.defaultHandlesBox()->isChecked());
    EXPECT_FALSE(page.handleSlider()->isEnabled());
    EXPECT_FALSE(page.handleBox()->isEnabled());
    EXPECT_EQ(page.handleSlider()->value(), 0);
    EXPECT_FALSE(page.frameOnlyBox()->isEnabled());

    // The preset starts with values that differ from the page's defaults, filter 0 and default
    // handles off, so the 6 and the true read back below can only have been written by getPreset.
    // The 3D mode is kept on the format, not on the preset, which is why a format is appended
    // first.
    ExportPreset preset;
    preset.formats.append(boost::make_shared<ExportFormat>());
    preset.softwareZoomFilterType = 0;
    preset.useDefaultHandles = false;
    page.mode3dBox()->setCurrentIndex(page.mode3dBox()->findText(QStringLiteral("Separate Eyes")));
    page.getPreset(preset);
    EXPECT_EQ(preset.softwareZoomFilterType, 6);
    EXPECT_TRUE(preset.useDefaultHandles);
    EXPECT_EQ(preset.useEdgeCode, 0);
    EXPECT_EQ(preset.formats.first()->export3dMode, Export3dSeparateEyes);
}

TEST_F(SelectExporterOptionsPageTest, TheRenderToolAndHandleBoxesDriveEachOther)
{
    SelectExporterOptionsPage page;
    page.voltrunBox()->setChecked(true);
    EXPECT_TRUE(page.frameOnlyBox()->isEnabled());
    page.frameOnlyBox()->setChecked(true);
    // Switching the render tool off disables the frame-only box but keeps its tick, and getPreset
    // reports the two flags independently: frame-only true, render tool false.
    page.voltrunBox()->setChecked(false);
    EXPECT_FALSE(page.frameOnlyBox()->isEnabled());
    EXPECT_TRUE(page.frameOnlyBox()->isChecked());
    ExportPreset preset;
    page.getPreset(preset);
    EXPECT_TRUE(preset.useVoltrunFrameOnly);
    EXPECT_FALSE(preset.useVoltrun);

    page.defaultHandlesBox()->setChecked(false);
    // Ignoring the in and out points disables the slider and the default-handles box, while the
    // spin box stays enabled.
    page.ignoreInOutBox()->setChecked(true);
    EXPECT_FALSE(page.handleSlider()->isEnabled());
    EXPECT_FALSE(page.defaultHandlesBox()->isEnabled());
    EXPECT_TRUE(page.handleBox()->isEnabled());
    page.defaultHandlesBox()->setChecked(true);
    page.ignoreInOutBox()->setChecked(false);
    EXPECT_TRUE(page.handleSlider()->isEnabled());

    page.handleBox()->setValue(37);
    EXPECT_EQ(page.handleSlider()->value(), 37);
    page.handleBox()->selectAll();
    // The typed 150 lies above the limit of 100. The test fixes only the bound and that the slider
    // agrees, not which number the box settles on.
    QTest::keyClicks(page.handleBox(), QStringLiteral("150"));
    EXPECT_LE(page.handleBox()->value(), 100);
    EXPECT_EQ(page.handleSlider()->value(), page.handleBox()->value());
    // The slider clamps 250 to 100 before passing it on, so both controls end at 100.
    page.handleSlider()->setValue(250);
    EXPECT_EQ(page.handleSlider()->value(), 100);
    EXPECT_EQ(page.handleBox()->value(), 100);
}

TEST_F(SelectExporterOptionsPageTest, StoredValuesWithoutAnEntryFallBack)
{
    SelectExporterOptionsPage page;
    ExportPreset preset;
    preset.formats.append(boost::make_shared<ExportFormat>());
    // Filter 42, edge code 3 and 3D mode 9 match no entry and fall back to index 6, Absolute and
    // Disabled. Color range 2 is read as a plain yes: it ticks the box and comes back as 1. The
    // handle size of 12 is in range and survives the round trip.
    preset.softwareZoomFilterType = 42;
    preset.useEdgeCode = 3;
    preset.restrictColorRange = 2;
    preset.handlesSize = 12;
    preset.useDefaultHandles = false;
    preset.formats.first()->export3dMode = Export3dMode(9);
    page.setPreset(preset);
    EXPECT_EQ(page.scalingBox()->currentIndex(), 6);
    EXPECT_EQ(page.timecodeBox()->currentText(), QStringLiteral("Absolute"));
    EXPECT_TRUE(page.smpteBox()->isChecked());
    EXPECT_EQ(page.handleBox()->value(), 12);
    EXPECT_EQ(page.mode3dBox()->currentText(), QStringLiteral("Disabled"));
    page.getPreset(preset);
    EXPECT_EQ(preset.formats.first()->export3dMode, Export3dDisabled);
    EXPECT_EQ(preset.restrictColorRange, 1);
    EXPECT_EQ(preset.softwareZoomFilterType, 6);
    EXPECT_EQ(preset.handlesSize, 12);

    // A disabled box still keeps and reports its value.
    page.setSMPTE(true);
    page.enableSMPTE(false);
    page.getPreset(preset);
    EXPECT_EQ(preset.restrictColorRange, 1);
}

TEST_F(SelectExporterOptionsPageTest, MarkersOnlyAndStillsOnlyExcludeEachOther)
{
    SelectExporterFramesPage page;
    page.markersOnlyBox()->setChecked(true);
    page.stillsOnlyBox()->setChecked(true);
    EXPECT_FALSE(page.markersOnlyBox()->isChecked());
    EXPECT_TRUE(page.stillsOnlyBox()->isChecked());
    // Clearing one box does not bring back the tick it removed from the other.
    page.stillsOnlyBox()->setChecked(false);
    EXPECT_FALSE(page.markersOnlyBox()->isChecked());

    ExportPreset both;
    // A stored preset may carry both flags although the page cannot show both. Stills-only wins,
    // and getPreset then hands back the resolved pair.
    both.markersOnly = true;
    both.stillsOnly = true;
    page.setPreset(both);
    EXPECT_FALSE(page.markersOnlyBox()->isChecked());
    EXPECT_TRUE(page.stillsOnlyBox()->isChecked());
    ExportPreset filled;
    page.getPreset(filled);
    EXPECT_FALSE(filled.markersOnly);
    EXPECT_TRUE(filled.stillsOnly);
}
