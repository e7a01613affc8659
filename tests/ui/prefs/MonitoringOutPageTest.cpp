/*
 * Checks the monitoring-out page against a simulated SDI card: how the card's abilities shape the
 * controls, and what apply writes to the device, its saved entry and the output board. Devices and
 * board live in the context of the shared TimelineContext, so the fixture clears them after each
 * test. The order matters throughout: cards go into the context first, then the page is built and
 * filled, then a card is chosen, and apply comes last.
 */
#include "prefs/PreferencesTestSupport.h"

#include "frames/TimelineContext.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "platform/sdi/sim/SdiSimulation.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/prefs/ZarnTovaPreferencesSDIPage.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "viewer/sdi/SDIDiscovery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

namespace {

// One serial ties three things together: the simulated card, the item data in the device box and
// the saved settings entry.
char const* const kSerial = "AJ100";

class MonitoringOutPageTest : public PreferencesTest
{
protected:
    ~MonitoringOutPageTest() override
    {
        // The context outlives the fixture, so a board or device left here would show up in the
        // next test. This body runs before the members are destroyed, while the page still exists.
        context()->setSDIOutputBoard({});
        context()->setSDIOutputDeviceList({});
    }

    static boost::shared_ptr<ZarnSDI::Context> const& context() { return TimelineContext::shared()->sdiContext; }

    // One simulated AJA card, found as at start-up.
    void oneCard(bool hdr)
    {
        std::string error;
        // With hdr false this gives {"family": "aja", "name": "Kona 5", "serial": "AJ100",
        // "outputs": 2, "hdr": false}.
        std::string const card = std::string(R"({"family": "aja", "name": "Kona 5", "serial": ")") + kSerial +
                                 R"(", "outputs": 2, "hdr": )" + (hdr ? "true" : "false") + "}";
        ASSERT_TRUE(SdiSim::SdiSimulation::instance().configureFromJson(
            R"({"cards": [)" + card + R"(], "interrupt": "wait", "keepFrameBytes": false})", &error))
            << error;
        // The simulation must be configured before this call, which finds the card and leaves it
        // in the context's device list.
        ZarnSDI::InitializeSDI(preferences.getSDIOutputSettings());
        ASSERT_EQ(context()->getSDIOutputDeviceList().size(), 1u);
    }

    // front() needs a list that is not empty, so call this only after oneCard().
    boost::shared_ptr<ZarnSDI::SDIOutputDevice> device() const { return context()->getSDIOutputDeviceList().front(); }
    boost::shared_ptr<DeviceSettings> entry() const
    {
        // The entry is looked up anew on each call, so a check made after an apply sees the entry
        // as it then stands.
        return preferences.getSDIOutputSettings()->getDeviceWithSerial(kSerial);
    }

    void build()
    {
        // The page is filled from the context and the preferences as they are now, so a test sets
        // up cards and settings before calling build().
        page.createWidgets();
        page.setupWidgets(preferences);
    }

    // The search goes by the serial in the item data, because the visible text is the product
    // name.
    void chooseCard() { page.deviceBox()->setCurrentIndex(page.deviceBox()->findData(QString::fromLatin1(kSerial))); }

    static void chooseGamma(TovaOutputTransformSettingsGroupBox* box, QString const& name)
    {
        TovaDropDown* gamma = box->getGammaCurveWidget();
        // Searching by name keeps the tests independent of the order of the curves. A missing name
        // gives -1, which would clear the selection, so it fails here instead.
        int const at = gamma->findText(name);
        ASSERT_GE(at, 0) << name.toStdString();
        gamma->setCurrentIndex(at);
    }

    // Declared before the page and therefore destroyed after it.
    ZarnTovaPreferences preferences;
    ZarnTovaPreferencesSDIPage page;
};

TEST_F(MonitoringOutPageTest, WithoutCardsOnlyNoneIsOfferedAndApplyingItClearsTheBoard)
{
    context()->setSDIOutputDeviceList({});
    build();
    EXPECT_EQ(page.getName(), QStringLiteral("Monitoring Out"));
    // The message takes the first row and "None" the second, so an empty device list still gives
    // two entries.
    ASSERT_EQ(page.deviceBox()->count(), 2);
    EXPECT_EQ(page.deviceBox()->itemText(0), QStringLiteral("No SDI Output Devices Found"));
    EXPECT_EQ(page.deviceBox()->itemText(1), QStringLiteral("None"));
    EXPECT_FALSE(page.deviceBox()->isEnabled());
    EXPECT_FALSE(page.burnInBox()->isEnabled());
    for (QWidget* control : {static_cast<QWidget*>(page.channelBox()), static_cast<QWidget*>(page.resolutionBox()),
                             static_cast<QWidget*>(page.pixelTypeBox()), static_cast<QWidget*>(page.hdrGroup())})
        EXPECT_FALSE(control->isEnabled());
    // With no card the luminance fields still show their default values, although the HDR group is
    // disabled.
    EXPECT_FLOAT_EQ(float(page.minLuminance()->value()), 0.005f);
    EXPECT_DOUBLE_EQ(page.maxLuminance()->value(), 4000.0);
    EXPECT_DOUBLE_EQ(page.maxCll()->value(), 10000.0);
    EXPECT_DOUBLE_EQ(page.maxFall()->value(), 400.0);
    page.apply(preferences);
    EXPECT_FALSE(context()->getSDIOutputBoard());
}

TEST_F(MonitoringOutPageTest, PixelTypeDecidesRangeAndFormats)
{
    oneCard(false);
    build();
    EXPECT_EQ(page.deviceBox()->currentText(), QStringLiteral("None")) << "no saved entry is selected";
    chooseCard();
    EXPECT_TRUE(page.channelBox()->isEnabled());
    EXPECT_EQ(page.channelBox()->count(), device()->numberOfOutputChannels());
    EXPECT_FALSE(page.hdrGroup()->isEnabled()) << "the card has no HDR output";

    // The test starts from an RGB type because the range box can be unticked there. A YUV type
    // then forces the tick and locks the box; going back to RGB unlocks it but does not restore
    // the earlier state.
    page.pixelTypeBox()->setCurrentIndex(ZarnSDI::PixelRgb10Bit);
    page.smpteBox()->setChecked(false);
    page.pixelTypeBox()->setCurrentIndex(ZarnSDI::PixelYuv422_10Bit);
    EXPECT_TRUE(page.smpteBox()->isChecked());
    EXPECT_FALSE(page.smpteBox()->isEnabled());
    page.pixelTypeBox()->setCurrentIndex(ZarnSDI::PixelRgb8Bit);
    EXPECT_TRUE(page.smpteBox()->isEnabled());
    EXPECT_TRUE(page.smpteBox()->isChecked()) << "back to RGB keeps the tick";

    // The list holds exactly the formats the card takes for the type and PsF state.
    for (int type : {int(ZarnSDI::PixelRgb10Bit), int(ZarnSDI::PixelYuv422_8Bit)}) {
        page.pixelTypeBox()->setCurrentIndex(type);
        QList<int> listed;
        for (int i = 0; i < page.resolutionBox()->count(); ++i)
            listed << page.resolutionBox()->itemData(i).toInt();
        QList<int> supported;
        // The expected list is built by asking the device about each format code in rising order.
        // The comparison therefore checks the order of the entries as well as their number, and an
        // empty result must disable the box.
        for (int code = 0; code < ZarnSDI::kOutputFormatCount; ++code)
            if (device()->supportsVideoFormat(ZarnSDI::OutputFormat(code), ZarnSDI::PixelType(type),
                                              page.psfBox()->isChecked()))
                supported << code;
        EXPECT_EQ(listed, supported) << type;
        EXPECT_EQ(page.resolutionBox()->isEnabled(), !listed.isEmpty());
    }
}

TEST_F(MonitoringOutPageTest, TheMonitorGammaDrivesTheHdrGroup)
{
    oneCard(true);
    build();
    chooseCard();
    ASSERT_TRUE(page.hdrGroup()->isEnabled());
    auto* box = page.transformBox();
    chooseGamma(box, QStringLiteral("Hybrid Log-Gamma"));
    EXPECT_TRUE(page.hdrGroup()->isChecked());
    EXPECT_EQ(page.eotfBox()->currentIndex(), ZarnSDI::EotfHlg);
    // Choosing an HDR curve also carries the transform's peak brightness over into the MaxCLL
    // field.
    EXPECT_DOUBLE_EQ(page.maxCll()->value(), double(box->GetSettings()->getHdrPeakNits()));
    chooseGamma(box, QStringLiteral("HDR-2084"));
    EXPECT_TRUE(page.hdrGroup()->isChecked());
    EXPECT_EQ(page.eotfBox()->currentIndex(), ZarnSDI::EotfSt2084);
    // A curve that is not HDR unticks the group, which in turn disables the controls inside it.
    chooseGamma(box, QStringLiteral("BT1886"));
    EXPECT_FALSE(page.hdrGroup()->isChecked());
    EXPECT_FALSE(page.eotfBox()->isEnabled());
    EXPECT_LT(box->getGammaCurveWidget()->findText(QStringLiteral("ZARNlogFilm")), 0)
        << "advanced gammas only with advanced controls";
}

TEST_F(MonitoringOutPageTest, OkWritesTheCardsEntryAndBoardAndNoneClearsThem)
{
    oneCard(true);
    build();
    chooseCard();
    // The group can also be ticked by hand, without choosing an HDR gamma first.
    page.hdrGroup()->setChecked(true);
    page.eotfBox()->setCurrentIndex(ZarnSDI::EotfHlg);
    // The value ends up as a whole number of thousandths: 0.0055 is stored as 5 and shown again as
    // 0.005, so the fourth decimal is lost.
    page.minLuminance()->setValue(0.0055f);
    page.pixelTypeBox()->setCurrentIndex(ZarnSDI::PixelYuv422_10Bit);
    page.apply(preferences);

    // The board must be the very device from the list, since comparing shared pointers compares
    // the objects they point to.
    EXPECT_EQ(context()->getSDIOutputBoard(), device());
    EXPECT_EQ(device()->getHdrMinLumaAmount(), 5);
    EXPECT_EQ(device()->getHdrEotfIndex(), ZarnSDI::EotfHlg);
    EXPECT_TRUE(device()->useHdr());
    auto const saved = entry();
    EXPECT_TRUE(saved->selected);
    EXPECT_EQ(saved->get<int32_t>("hdr_min_luma"), 5);
    // The plain number is checked here, so a change in what is stored for this choice would be
    // noticed.
    EXPECT_EQ(saved->get<int32_t>("hdr_eotf"), 3);
    EXPECT_EQ(saved->get<int32_t>("pixel_type"), int32_t(ZarnSDI::PixelYuv422_10Bit));
    // No line of this test ticks the range box; the tick comes from choosing a YUV pixel type.
    EXPECT_TRUE(saved->get<bool>("smpte_restricted"));
    EXPECT_TRUE(saved->get<bool>("hdr"));

    // A page filled again finds the selected card and its live values.
    ZarnTovaPreferencesSDIPage again;
    again.createWidgets();
    again.setupWidgets(preferences);
    EXPECT_EQ(again.deviceBox()->currentData().toString(), QString::fromLatin1(kSerial));
    EXPECT_EQ(again.deviceBox()->currentText(), QString::fromStdString(device()->productName()));
    EXPECT_FLOAT_EQ(float(again.minLuminance()->value()), 0.005f);
    // "None" is an entry with data of its own. Choosing it empties the channel list at once, but
    // the board and the saved entry change with the apply.
    again.deviceBox()->setCurrentIndex(again.deviceBox()->findData(QStringLiteral("None")));
    EXPECT_EQ(again.channelBox()->count(), 0);
    again.apply(preferences);
    // The entry is still found by its serial; it has merely lost its selected mark.
    EXPECT_FALSE(entry()->selected);
    EXPECT_FALSE(context()->getSDIOutputBoard());
}

TEST_F(MonitoringOutPageTest, AnUnchangedTransformIsNotWrittenAndKeepsItsMidGrey)
{
    context()->setSDIOutputDeviceList({});
    auto general = preferences.getGeneralSettings();
    // This must be set before the page is built, or the curve used below would not be offered in
    // the list.
    general->setShowAdvancedControlsEnabled(true);
    OutputTransformSettings const logFilm(QStringLiteral("Default"), 1, 108, 27, 1000, true);
    general->setMonitorTransformSettings(&logFilm);
    int announced = 0;
    // Connected after the curve was set above, so that change is not counted and the counter
    // starts at 0 for the page.
    QObject::connect(&preferences, &ZarnTovaPreferences::monitorTransformSettingsChanged, [&] { ++announced; });
    build();
    EXPECT_GE(page.transformBox()->getGammaCurveWidget()->findText(QStringLiteral("ZARNlogFilm")), 0);
    // The page shows what is stored, so this apply must neither announce a change nor alter the
    // settings.
    page.apply(preferences);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(*general->getMonitorTransformSettings(), logFilm);

    chooseGamma(page.transformBox(), QStringLiteral("Gamma 2.6"));
    page.apply(preferences);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(general->getMonitorTransformSettings()->getGamma(), 1002);
    // The gamma changes to 1002, but the 27 given to logFilm stays, because a new curve must not
    // reset the mid-grey value.
    EXPECT_EQ(general->getMonitorTransformSettings()->getMidGreyNitsPercent(), 27);
}

} // namespace
