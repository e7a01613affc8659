/*
 * Shows and applies the SDI output device with its channel, resolution, pixel type and HDR values,
 * together with the monitor's output transform. setupWidgets() fills the device list and the
 * transform box, then runs the device handler, which fills the dependent boxes from the device
 * itself. A new pixel type refills the resolutions, and a new transform drives the HDR group.
 * mDevice is the device whose values are shown and is empty while None is chosen. apply() writes
 * the choices to the general settings, the device and its stored entry.
 */
#include "ui/prefs/ZarnTovaPreferencesSDIPage.h"

#include "core/Logger.h"
#include "frames/TimelineContext.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/prefs/PreferencesPageControls.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace PreferencesPageControls;

namespace {

// These arrays are handed to the transform box without a separate length; keep the closing -1 in
// each when codes are added.
int const monitorTransformColorSpaces[] = {1, 106, 5, 1003, 1004, 1001, 1005, -1};
int const monitorTransformGammas[] = {1005, 1004, 1008, 1001, 1002, 1007, -1};
int const advancedMonitorTransformGammas[] = {108, -1};

// Both codes also occur in monitorTransformGammas and must stay equal to the entries there, or
// onQlm2MonitoringChanged() no longer recognises the chosen gamma.
int const kHlgGamma = 1008;
int const kPqGamma = 1004;
// Item data of the None entry, where a device entry carries its serial. It is never translated, so
// comparisons work in every language while the visible label goes through tr().
QString const kNone = QStringLiteral("None");

// Gives an empty pointer when there is no timeline context, so callers test the result before use.
boost::shared_ptr<ZarnSDI::Context> sdiContext()
{
    auto const timeline = TimelineContext::shared();
    return timeline ? timeline->sdiContext : boost::shared_ptr<ZarnSDI::Context>();
}

// No context and no devices both give an empty list, so callers need only one check.
ZarnSDI::SDIOutputDeviceList sdiDevices()
{
    auto const context = sdiContext();
    return context ? context->getSDIOutputDeviceList() : ZarnSDI::SDIOutputDeviceList();
}

// Asks for the device list anew on each call, so a device that has gone since the page was filled
// gives an empty pointer. Null entries are skipped.
boost::shared_ptr<ZarnSDI::SDIOutputDevice> deviceWithSerial(std::string const& serial)
{
    for (auto const& device : sdiDevices())
        if (device && device->productSerial() == serial)
            return device;
    return {};
}

TovaCorrectionControl* luminanceControl(QWidget* parent, int sliderMin, int sliderMax, double minimum,
                                        double maximum, double step, int decimals)
{
    auto* control = new TovaCorrectionControl(SliderTypes::Flat, false, parent);
    control->setRanges(sliderMin, sliderMax, minimum, maximum, step, 1.0, decimals);
    return control;
}

} // namespace

ZarnTovaPreferencesSDIPage::ZarnTovaPreferencesSDIPage(QWidget* parent) : QWidget(parent) {}

// Runs before Qt deletes the page's children, so the transform box still exists here. If
// createWidgets() never ran, there is nothing to free.
ZarnTovaPreferencesSDIPage::~ZarnTovaPreferencesSDIPage()
{
    // The box hands its saved transforms out and never frees them; the general settings keep copies.
    if (mTransform)
        qDeleteAll(mTransform->GetSavedSettingsMap());
}

void ZarnTovaPreferencesSDIPage::createWidgets()
{
    if (mCreated)
        return;
    mShownTransform = OutputTransformSettings();
    mTransform = new TovaOutputTransformSettingsGroupBox(true, false, false, true, true, true, true, QSize(-1, -1), 0, 0,
                                                         tr("QLM2 Output Transform"), tr("Saved Settings:"), this);
    mTransform->setEnabled(true);

    auto* sdi = new QGroupBox(tr("SDI Monitoring"), this);
    QFormLayout* sdiForm = newFormLayout();
    mDeviceList = new QComboBox(sdi);
    mDeviceList->setMinimumWidth(200);
    mChannel = new QComboBox(sdi);
    mResolution = new QComboBox(sdi);
    mPixelType = new QComboBox(sdi);
    for (QComboBox* box : {mChannel, mResolution, mPixelType})
        box->setEnabled(false);
    mSmpte = new QCheckBox(tr("SMPTE Restricted Range"), sdi);
    mBurnIn = new QCheckBox(tr("Burn In Timecode"), sdi);
    mBurnIn->setEnabled(false);
    mPsf = new QCheckBox(tr("Enable PsF"), sdi);
    sdiForm->addRow(tr("Device:"), mDeviceList);
    sdiForm->addRow(tr("Channel:"), mChannel);
    sdiForm->addRow(tr("Resolution:"), mResolution);
    sdiForm->addRow(tr("Pixel Type:"), mPixelType);
    sdiForm->addRow(mSmpte);
    sdiForm->addRow(mBurnIn);
    sdiForm->addRow(mPsf);
    sdi->setLayout(sdiForm);

    mHdr = new QGroupBox(tr("HDR (HDMI)"), this);
    mHdr->setCheckable(true);
    mHdr->setChecked(false);
    QFormLayout* hdrForm = newFormLayout();
    mEotf = new QComboBox(mHdr);
    mEotf->setMaximumWidth(300);
    // Entries are added in table order from 0, so the box index is the EOTF index that apply()
    // hands to the device. The primaries below follow the same rule.
    for (int i = 0; i < ZarnSDI::kHdrEotfCount; ++i)
        mEotf->addItem(QString::fromLatin1(ZarnSDI::hdrEotfDescriptionStrings[i]));
    mPrimaries = new QComboBox(mHdr);
    mPrimaries->setMaximumWidth(300);
    for (int i = 0; i < ZarnSDI::kHdrPrimariesCount; ++i)
        mPrimaries->addItem(QString::fromLatin1(ZarnSDI::hdrPrimariesDescriptionStrings[i]));
    mMinLuma = luminanceControl(mHdr, 0, 10, 0.0, 10.0, 0.001, 4);
    mMaxLuma = luminanceControl(mHdr, 10, 10000, 10.0, 10000.0, 1.0, 0);
    mMaxCll = luminanceControl(mHdr, 0, 10000, 0.0, 10000.0, 1.0, 0);
    mMaxFall = luminanceControl(mHdr, 0, 10000, 0.0, 10000.0, 1.0, 0);
    hdrForm->addRow(tr("EOTF:"), mEotf);
    hdrForm->addRow(new QLabel(tr("Mastering Display:"), mHdr));
    hdrForm->addRow(tr("  Primaries:"), mPrimaries);
    hdrForm->addRow(tr("  Min Luminance:"), mMinLuma);
    hdrForm->addRow(tr("  Max Luminance:"), mMaxLuma);
    hdrForm->addRow(tr("MaxCLL:"), mMaxCll);
    hdrForm->addRow(tr("MaxFALL:"), mMaxFall);
    mHdr->setLayout(hdrForm);

    auto* layout = new QVBoxLayout;
    layout->addWidget(mTransform);
    layout->addWidget(sdi);
    layout->addWidget(mHdr);
    layout->addStretch();
    setLayout(layout);

    // Connected only after everything is built: unchecking mHdr above raises toggled, and its
    // handler would have used mEotf and the other HDR controls while they were still null.
    connect(mDeviceList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZarnTovaPreferencesSDIPage::onDeviceSelectionChanged);
    connect(mChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZarnTovaPreferencesSDIPage::onChannelSelectionChanged);
    connect(mResolution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZarnTovaPreferencesSDIPage::onResolutionSelectionChanged);
    connect(mPixelType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZarnTovaPreferencesSDIPage::onPixelTypeSelectionChanged);
    connect(mHdr, &QGroupBox::toggled, this, &ZarnTovaPreferencesSDIPage::onHdrEnabledSelectionChanged);
    connect(mTransform, &TovaOutputTransformSettingsGroupBox::outputTransformSettingsChanged, this,
            &ZarnTovaPreferencesSDIPage::onQlm2MonitoringChanged);
    // Set last, because setupWidgets() and apply() take this flag as proof that all controls
    // exist.
    mCreated = true;
}

void ZarnTovaPreferencesSDIPage::setupWidgets(ZarnTovaPreferences const& preferences)
{
    auto const general = preferences.getGeneralSettings();
    if (!mCreated || !general)
        return;
    if (preferences.getSDIOutputSettings() != mSettings)
        mSettings = preferences.getSDIOutputSettings();
    mAdvancedControls = general->isShowAdvancedControlsEnabled();

    // Blocks the list's signals until the method returns, so that clearing and filling it does not
    // run the device handler on a half-built list.
    QSignalBlocker const quiet(mDeviceList);
    mDeviceList->clear();
    auto const devices = sdiDevices();
    if (devices.empty()) {
        // This entry has no item data, so apply() does not take it for None and does not clear the
        // stored selection just because no device was found.
        mDeviceList->addItem(tr("No SDI Output Devices Found"));
        mDeviceList->setEnabled(false);
    }
    mDeviceList->addItem(tr("None"), kNone);
    int position = 0;
    mDevice.reset();
    for (auto const& device : devices) {
        QString const serial = QString::fromStdString(device->productSerial());
        mDeviceList->addItem(QString::fromStdString(device->productName()), serial);
        if (mSettings && mSettings->getDeviceWithSerial(device->productSerial())->selected) {
            mDevice = device;
            // The item just added is the last one: after None and one device the count is 2 and
            // the position 1. If several devices are marked as selected, the last one wins.
            position = mDeviceList->count() - 1;
        }
    }

    if (mDevice) {
        // The device counts this amount in thousandths, so 50 is shown as 0.05; the other three
        // are whole numbers on both sides.
        mMinLuma->setValue(static_cast<float>(mDevice->getHdrMinLumaAmount()) / 1000.0f);
        mMaxLuma->setValue(static_cast<float>(mDevice->getHdrMaxLumaAmount()));
        mMaxCll->setValue(static_cast<float>(mDevice->getHdrMaxCllAmount()));
        mMaxFall->setValue(static_cast<float>(mDevice->getHdrMaxFallAmount()));
    } else {
        mMinLuma->setValue(0.005f);
        mMaxLuma->setValue(4000.0f);
        mMaxCll->setValue(10000.0f);
        mMaxFall->setValue(400.0f);
    }

    // The menus come first so that the box can take the stored transform.
    mTransform->SetMenuOptions(monitorTransformColorSpaces, monitorTransformGammas);
    if (mAdvancedControls)
        mTransform->AddGammaMenuOptions(advancedMonitorTransformGammas);
    mTransform->SetSavedSettings(general->getMonitorTransformSettingsMap());
    // The result is kept for apply(), which passes it on to applyMonitorTransform().
    mTransformShown = mTransform->SetSettings(
        static_cast<ZarnTovaGeneralSettings const&>(*general).getMonitorTransformSettings());
    // Kept as a copy, so that onQlm2MonitoringChanged() can compare it with what the box holds
    // later.
    mShownTransform = *mTransform->GetSettings();

    mDeviceList->setCurrentIndex(position);
    // Called by hand because the signals are still blocked. Qt would also raise none if the
    // position were already current.
    onDeviceSelectionChanged(position);
}

void ZarnTovaPreferencesSDIPage::setHdrControlsEnabled(bool enabled)
{
    for (QWidget* widget : {static_cast<QWidget*>(mEotf), static_cast<QWidget*>(mPrimaries),
                            static_cast<QWidget*>(mMinLuma), static_cast<QWidget*>(mMaxLuma),
                            static_cast<QWidget*>(mMaxCll), static_cast<QWidget*>(mMaxFall)})
        widget->setEnabled(enabled);
}

void ZarnTovaPreferencesSDIPage::onDeviceSelectionChanged(int)
{
    // Dropped first: if the new device cannot be found, later pixel type signals meet an empty
    // mDevice and return at once.
    mDevice.reset();
    QString const serial = mDeviceList->currentData().toString();
    Logger::Instance().log(8, "Dev Selection: %s", serial.toLocal8Bit().constData());
    if (serial != kNone) {
        // Everything goes off before the lookup, so a device that is no longer there leaves these
        // controls disabled. For a device that is found, setupUiForDeviceSettings() turns them on
        // again as it allows.
        for (QWidget* widget : {static_cast<QWidget*>(mChannel), static_cast<QWidget*>(mResolution),
                                static_cast<QWidget*>(mPixelType), static_cast<QWidget*>(mSmpte),
                                static_cast<QWidget*>(mHdr)})
            widget->setEnabled(false);
        setHdrControlsEnabled(false);
        auto device = deviceWithSerial(serial.toStdString());
        if (device) {
            auto const settings = mSettings ? mSettings->getDeviceWithSerial(serial.toStdString())
                                            : boost::shared_ptr<DeviceSettings>();
            setupUiForDeviceSettings(device, settings);
        }
        return;
    }
    for (QComboBox* box : {mChannel, mPixelType, mResolution}) {
        // Emptying a box changes its index, which would otherwise run the selection handlers with
        // no device behind them.
        QSignalBlocker const quiet(box);
        box->clear();
        box->setEnabled(false);
    }
    mHdr->setEnabled(false);
    setHdrControlsEnabled(false);
}

void ZarnTovaPreferencesSDIPage::setupUiForDeviceSettings(boost::shared_ptr<ZarnSDI::SDIOutputDevice>& device,
                                                          boost::shared_ptr<DeviceSettings> const&)
{
    // Set before any box is refilled, because the pixel type signals raised below lead to
    // fillResolutions(), which calls mDevice.
    mDevice = device;
    // Has to precede the resolution list, since fillResolutions() asks for formats with or without
    // PsF according to this box.
    mPsf->setChecked(device->usePsF());

    mChannel->setEnabled(true);
    mChannel->clear();
    for (int i = 0; i < device->numberOfOutputChannels(); ++i)
        mChannel->addItem(QString::number(i), i);
    selectData(mChannel, device->channel());

    mPixelType->setEnabled(true);
    mPixelType->clear();
    for (int i = 0; i < ZarnSDI::kPixelTypeCount; ++i)
        mPixelType->addItem(QString::fromLatin1(ZarnSDI::pixelTypeDescriptionStrings[i]), i);
    selectData(mPixelType, device->pixelFormat());

    // Filled again for the device's own pixel type: rebuilding that box raised signals, and the
    // first entry added became current and may have filled the resolutions for a different type.
    fillResolutions(device->pixelFormat());
    selectData(mResolution, device->videoFormat());

    mSmpte->setChecked(device->smpteRestrictedRange());
    // With the two 4:2:2 YUV types the restricted range is checked and locked whatever the device
    // reports, so apply() stores it as true. onPixelTypeSelectionChanged() keeps the same rule.
    bool const yuv = device->pixelFormat() == ZarnSDI::PixelYuv422_10Bit ||
                     device->pixelFormat() == ZarnSDI::PixelYuv422_8Bit;
    if (yuv)
        mSmpte->setChecked(true);
    mSmpte->setEnabled(!yuv);
    mBurnIn->setEnabled(false);
    mPsf->setEnabled(true);

    mEotf->setEnabled(true);
    mEotf->clear();
    for (int i = 0; i < ZarnSDI::kHdrEotfCount; ++i)
        mEotf->addItem(QString::fromLatin1(ZarnSDI::hdrEotfDescriptionStrings[i]));
    mEotf->setCurrentIndex(device->getHdrEotfIndex());
    mPrimaries->setEnabled(true);
    mPrimaries->clear();
    for (int i = 0; i < ZarnSDI::kHdrPrimariesCount; ++i)
        mPrimaries->addItem(QString::fromLatin1(ZarnSDI::hdrPrimariesDescriptionStrings[i]));
    mPrimaries->setCurrentIndex(device->getHdrPrimariesIndex());
    for (TovaCorrectionControl* control : {mMinLuma, mMaxLuma, mMaxCll, mMaxFall})
        control->setEnabled(true);

    if (device->isHdrAvailable()) {
        // Enabled before it is checked, because onHdrEnabledSelectionChanged() turns the controls
        // on only when the group itself is enabled.
        mHdr->setEnabled(true);
        mHdr->setChecked(device->useHdr());
    } else {
        // Children of a disabled group count as disabled in Qt, so this overrides the controls
        // enabled one by one above.
        mHdr->setEnabled(false);
    }

    // Offering the menus again must not lose the transform the box shows.
    OutputTransformSettings const shown = *mTransform->GetSettings();
    mTransform->SetMenuOptions(monitorTransformColorSpaces, monitorTransformGammas);
    if (mAdvancedControls)
        mTransform->AddGammaMenuOptions(advancedMonitorTransformGammas);
    mTransform->SetSettings(&shown);
}

// Needs mDevice to be set. Unsupported formats are left out, so an item's position can differ from
// its format code: if only codes 0 and 2 are supported, code 2 sits at position 1. The code
// therefore travels as item data.
void ZarnTovaPreferencesSDIPage::fillResolutions(int pixelType)
{
    QSignalBlocker const quiet(mResolution);
    mResolution->clear();
    for (int code = 0; code < ZarnSDI::kOutputFormatCount; ++code) {
        if (mDevice->supportsVideoFormat(static_cast<ZarnSDI::OutputFormat>(code),
                                         static_cast<ZarnSDI::PixelType>(pixelType), mPsf->isChecked()))
            mResolution->addItem(QString::fromLatin1(ZarnSDI::formatDescriptionStrings[code]), code);
    }
}

void ZarnTovaPreferencesSDIPage::onPixelTypeSelectionChanged(int index)
{
    if (!mDevice)
        return;
    // Index -1 comes from clearing the box; there is no chosen type then, and the resolution list
    // stays as it is.
    if (index != -1)
        fillResolutions(chosenData(mPixelType));
    if (mResolution->count() > 0) {
        mResolution->setEnabled(true);
        // The refill dropped the earlier selection, so the device's current format is asked for
        // again.
        selectData(mResolution, mDevice->videoFormat());
    } else {
        mResolution->setEnabled(false);
    }
    // The index can be compared with pixel type codes because the entries were added in code order
    // from 0.
    if (index == ZarnSDI::PixelYuv422_10Bit || index == ZarnSDI::PixelYuv422_8Bit) {
        mSmpte->setChecked(true);
        mSmpte->setEnabled(false);
    } else {
        mSmpte->setEnabled(true);
    }
}

void ZarnTovaPreferencesSDIPage::onHdrEnabledSelectionChanged(bool on)
{
    // A checked group is not enough, since it may be disabled for a device without HDR.
    setHdrControlsEnabled(on && mHdr->isEnabled());
}

void ZarnTovaPreferencesSDIPage::onQlm2MonitoringChanged()
{
    OutputTransformSettings const* current = mTransform->GetSettings();
    if (mShownTransform != *current)
        mShownTransform = *current;
    // Without a device that offers HDR the new transform is only remembered and the HDR values
    // stay untouched.
    if (!mHdr->isEnabled())
        return;
    // The transform's gamma decides the HDR state: 1008 checks the group and selects HLG, 1004
    // checks it and selects ST 2084, and any other gamma unchecks it.
    if (mShownTransform.getGamma() == kHlgGamma) {
        mHdr->setChecked(true);
        mEotf->setCurrentIndex(ZarnSDI::EotfHlg);
    } else if (mShownTransform.getGamma() == kPqGamma) {
        mHdr->setChecked(true);
        mEotf->setCurrentIndex(ZarnSDI::EotfSt2084);
    } else {
        mHdr->setChecked(false);
    }
    // Follows the transform's peak even when HDR was just unchecked, and replaces a value typed
    // before: a peak of 1000 nits gives a MaxCLL of 1000.
    mMaxCll->setValue(static_cast<float>(mShownTransform.getHdrPeakNits()));
}

void ZarnTovaPreferencesSDIPage::apply(ZarnTovaPreferences& preferences)
{
    auto const general = preferences.getGeneralSettings();
    if (!mCreated || !general)
        return;
    if (preferences.getSDIOutputSettings() != mSettings)
        mSettings = preferences.getSDIOutputSettings();

    // Comes before the device part and its early returns, so the transform is applied even with
    // None chosen or the device gone. Listeners are told only about a real change.
    bool const transformChanged = applyMonitorTransform(*mTransform, mTransformShown, *general);
    if (transformChanged)
        preferences.notifyMonitorTransformSettingsChanged();

    std::string const serial = mDeviceList->currentData().toString().toStdString();
    auto const context = sdiContext();
    if (serial == kNone.toStdString()) {
        if (mSettings) {
            // None clears the mark on each stored entry and writes it back, so the next fill finds
            // no selected device among them.
            for (auto const& entry : mSettings->getDeviceList()) {
                entry->selected = false;
                mSettings->updateDeviceSettings(entry);
            }
        }
        if (context)
            context->setSDIOutputBoard({});
        return;
    }
    // Looked up again because the device may have gone since the page was filled; its stored entry
    // is then left as it was.
    auto const device = deviceWithSerial(serial);
    if (!device)
        return;

    // The HDR values go to the device first. The entry below is filled from the device's getters,
    // so it stores what the device reports back.
    device->setHdrEotfIndex(mEotf->currentIndex());
    device->setHdrPrimariesIndex(mPrimaries->currentIndex());
    device->setHdrMinLumaAmount(static_cast<int>(mMinLuma->value() * 1000.0));
    device->setHdrMaxLumaAmount(static_cast<int>(mMaxLuma->value()));
    device->setHdrMaxCllAmount(static_cast<int>(mMaxCll->value()));
    device->setHdrMaxFallAmount(static_cast<int>(mMaxFall->value()));
    if (context)
        context->setSDIOutputBoard(device);

    if (mSettings) {
        for (auto const& entry : mSettings->getDeviceList()) {
            // At most one serial stays selected: entries with another serial lose the mark, are
            // written back and keep their other values.
            if (entry->serialNumber != serial) {
                entry->selected = false;
                mSettings->updateDeviceSettings(entry);
                continue;
            }
            entry->selected = true;
            // A reference, so the changes land in the entry that setupDevice() and
            // updateDeviceSettings() receive below.
            auto& values = entry->values;
            if (entry->type == DeviceSettings::DeviceKona)
                values["burn_in_timecode"] = mBurnIn->isChecked();
            // The map takes both flags and numbers, so the cast fixes each number as int32_t.
            // Channel, format and pixel type are item data, not box positions.
            values["output_channel"] = int32_t(chosenData(mChannel));
            values["output_format"] = int32_t(chosenData(mResolution));
            values["pixel_type"] = int32_t(chosenData(mPixelType));
            values["smpte_restricted"] = mSmpte->isChecked();
            values["psf"] = mPsf->isChecked();
            values["hdr"] = mHdr->isChecked();
            values["hdr_eotf"] = int32_t(device->getHdrEotfIndex());
            values["hdr_primaries"] = int32_t(device->getHdrPrimariesIndex());
            values["hdr_min_luma"] = int32_t(device->getHdrMinLumaAmount());
            values["hdr_max_luma"] = int32_t(device->getHdrMaxLumaAmount());
            values["hdr_max_cll"] = int32_t(device->getHdrMaxCllAmount());
            values["hdr_max_fall"] = int32_t(device->getHdrMaxFallAmount());
            // Runs once the values are complete, so the device is set up with the same entry that
            // is then stored.
            device->setupDevice(entry);
            mSettings->updateDeviceSettings(entry);
        }
    }

    if (device->isHdrAvailable()) {
        // The HDR format is set before HDR is switched on, and a device without HDR gets neither
        // call.
        if (mHdr->isChecked()) {
            device->setHdrFormat();
            device->setHdrEnabled(true);
        } else {
            device->setHdrEnabled(false);
        }
    }
}
