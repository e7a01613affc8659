/*
 * Keeps the page's widgets, its settings object and its device between calls, and offers them to a
 * preferences dialog as a QWidget that is also a ZarnTovaPreferencesPage. Making the object and
 * making its widgets are separate steps, and mCreated answers which stage the page is at.
 * Preferences come in const through setupWidgets and writable through apply, so only apply can
 * change them through its argument. The widget accessors return the bare members, which are null
 * by default.
 */
#pragma once

#include "look/OutputTransformSettings.h"
#include "ui/prefs/ZarnTovaPreferencesPage.h"

#include <boost/shared_ptr.hpp>

#include <QWidget>

// Forward declarations are enough because the header holds these classes only by pointer or
// boost::shared_ptr, and boost::shared_ptr may be copied and destroyed while its class is still
// incomplete.
class DeviceSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class SDIOutputSettings;
class TovaCorrectionControl;
class TovaOutputTransformSettingsGroupBox;

namespace ZarnSDI {
class SDIOutputDevice;
}

// The "Monitoring Out" page: the monitor output transform, the SDI card that mirrors the viewer with its
// channel, format, pixel type, range and PsF, and the HDR metadata it sends.
class ZarnTovaPreferencesSDIPage : public QWidget, public ZarnTovaPreferencesPage
{
    Q_OBJECT

public:
    explicit ZarnTovaPreferencesSDIPage(QWidget* parent = nullptr);
    ~ZarnTovaPreferencesSDIPage() override;

    QWidget* getWidget() override { return this; }
    QString getName() override { return QStringLiteral("Monitoring Out"); }
    void createWidgets() override;
    bool areWidgetsCreated() const override { return mCreated; }
    void setupWidgets(ZarnTovaPreferences const& preferences) override;
    void apply(ZarnTovaPreferences& preferences) override;

    TovaOutputTransformSettingsGroupBox* transformBox() const { return mTransform; }
    QComboBox* deviceBox() const { return mDeviceList; }
    QComboBox* channelBox() const { return mChannel; }
    QComboBox* resolutionBox() const { return mResolution; }
    QComboBox* pixelTypeBox() const { return mPixelType; }
    QCheckBox* smpteBox() const { return mSmpte; }
    QCheckBox* burnInBox() const { return mBurnIn; }
    QCheckBox* psfBox() const { return mPsf; }
    QGroupBox* hdrGroup() const { return mHdr; }
    QComboBox* eotfBox() const { return mEotf; }
    QComboBox* primariesBox() const { return mPrimaries; }
    TovaCorrectionControl* minLuminance() const { return mMinLuma; }
    TovaCorrectionControl* maxLuminance() const { return mMaxLuma; }
    TovaCorrectionControl* maxCll() const { return mMaxCll; }
    TovaCorrectionControl* maxFall() const { return mMaxFall; }

private slots:
    void onDeviceSelectionChanged(int index);
    // Accepts the signal and does nothing: a new channel changes no other control on the page.
    void onChannelSelectionChanged(int) {}
    void onResolutionSelectionChanged(int) {}
    void onPixelTypeSelectionChanged(int index);
    void onHdrEnabledSelectionChanged(bool on);
    void onQlm2MonitoringChanged();

private:
    // The device comes by non-const reference, so the call may put another device in the caller's
    // pointer; the settings pointer can't be replaced this way.
    void setupUiForDeviceSettings(boost::shared_ptr<ZarnSDI::SDIOutputDevice>& device,
                                  boost::shared_ptr<DeviceSettings> const& settings);
    void fillResolutions(int pixelType);
    void setHdrControlsEnabled(bool enabled);

    // Backs areWidgetsCreated, so it must turn true only once the widget pointers below can be
    // used.
    bool mCreated = false;
    bool mAdvancedControls = false;
    boost::shared_ptr<SDIOutputSettings> mSettings;
    boost::shared_ptr<ZarnSDI::SDIOutputDevice> mDevice;
    // Held by value, which is why OutputTransformSettings.h is included above and not just
    // declared.
    OutputTransformSettings mShownTransform;
    // Whether the box took the stored transform; only then may OK write the transform back.
    bool mTransformShown = false;

    TovaOutputTransformSettingsGroupBox* mTransform = nullptr;
    QComboBox* mDeviceList = nullptr;
    QComboBox* mChannel = nullptr;
    QComboBox* mResolution = nullptr;
    QComboBox* mPixelType = nullptr;
    QCheckBox* mSmpte = nullptr;
    QCheckBox* mBurnIn = nullptr;
    QCheckBox* mPsf = nullptr;
    QGroupBox* mHdr = nullptr;
    QComboBox* mEotf = nullptr;
    QComboBox* mPrimaries = nullptr;
    TovaCorrectionControl* mMinLuma = nullptr;
    TovaCorrectionControl* mMaxLuma = nullptr;
    TovaCorrectionControl* mMaxCll = nullptr;
    TovaCorrectionControl* mMaxFall = nullptr;
};
