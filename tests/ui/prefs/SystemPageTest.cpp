/*
 * Checks the page that chooses the GPU engine, its devices and the memory and frame limits. The
 * fixture holds one preferences object and one page; a test sets the stored values, builds a page,
 * moves its controls, calls apply and reads the same settings object again. OpenCL devices come
 * from the machine's driver, while Metal sizes come from OneMetalDevice, which replaces a list
 * shared by the whole process and so is put in place before a page is built. Where a ModalScript
 * has a queued answer, a restart question is expected; where it has none, the question must not
 * come.
 */
#include "prefs/PreferencesTestSupport.h"

#include "platform/os/UsableCpuCount.h"

#include "frames/TimelineContext.h"
#include "imaging/core/Context.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/ModalScript.h"
#include "ui/prefs/ZarnTovaPreferencesIPSPage.h"
#include "ui/widgets/TovaSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>

#include <thread>

namespace {

using pellix::test::ModalScript;

std::uint64_t const kMiB = 1ull << 20;
std::uint64_t const kGiB = 1ull << 30;

// The Metal layer lists one device; it takes the memory and compute units of a made-up OpenCL device of
// its name.
class OneMetalDevice
{
public:
    // Asks the Metal layer for its own device name first, because the OpenCL record supplied here
    // is matched to a Metal device by name. The name stays empty if no device is listed.
    OneMetalDevice(std::uint64_t memoryMiB, std::uint32_t computeUnits = 8)
    {
        Metal::Context probe;
        probe.initPreContextInfo(false);
        name = probe.deviceList().empty() ? std::string() : probe.deviceList().front().name;
        // A copy for the lambda to own, so the provider does not reach back into this object.
        std::string const deviceName = name;
        Metal::Context::setOpenCLDeviceListProvider([deviceName, memoryMiB, computeUnits] {
            return std::vector<Metal::OpenCLDeviceRecord>{{deviceName, computeUnits, memoryMiB * kMiB}};
        });
    }
    // The provider belongs to the class and not to one Context, so it has to be withdrawn here or
    // later tests would still see the made-up device.
    ~OneMetalDevice() { Metal::Context::setOpenCLDeviceListProvider({}); }
    // A copy going out of scope would withdraw the provider while the first object still counts on
    // it.
    OneMetalDevice(OneMetalDevice const&) = delete;
    OneMetalDevice& operator=(OneMetalDevice const&) = delete;

    std::string name;
};

class SystemPageTest : public PreferencesTest
{
protected:
    // Starts with the engines off, one render and no stored devices, so a choice the page shows
    // comes from the test's own settings or from the page itself.
    SystemPageTest()
    {
        auto settings = preferences.getImageProcessingSettings();
        settings->openCLEnabled = false;
        settings->cudaEnabled = false;
        settings->metalEnabled = false;
        settings->simultaneousRenders = 1;
        settings->openCLDevices.clear();
        settings->metalDevices.clear();
    }

    boost::shared_ptr<ImageProcessingSettings> settings() { return preferences.getImageProcessingSettings(); }

    // Call it after changing settings(), since setupWidgets reads them into the controls.
    void build()
    {
        page.createWidgets();
        page.setupWidgets(preferences);
    }

    // Null both for an empty cell and for a widget that is not a label, so callers assert the
    // result before reading it.
    static QLabel* cell(QGridLayout* grid, int row, int column)
    {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    }

    MetalDeviceInfo storedMetal(std::string const& name)
    {
        MetalDeviceInfo info;
        info.deviceIndex = 0;
        info.deviceName = name;
        return info;
    }

    ZarnTovaPreferences preferences;
    ZarnTovaPreferencesIPSPage page;
};

TEST_F(SystemPageTest, OpenClDevicesOfTheDriverAreListedAndOneIsChosenWithoutARestart)
{
    settings()->openCLEnabled = true;
    build();
    // A context of the test's own asks the driver, so the expected texts follow the machine the
    // test runs on.
    OpenCL::Context probe;
    probe.initPreContextInfo(false);
    ASSERT_FALSE(probe.devices().empty()) << "the OpenCL driver lists no device";
    auto const& device = probe.devices().front();

    EXPECT_EQ(page.getName(), QStringLiteral("System"));
    EXPECT_EQ(page.modeBox()->currentIndex(), ZarnTovaPreferencesIPSPage::GpuOpenCL);
    EXPECT_EQ(page.deviceStack()->currentIndex(), 1);
    ASSERT_EQ(page.openCLCheckBoxes().size(), static_cast<int>(probe.devices().size()));
    // One row per device: the name is in column 1, numbered from one, and the details are in
    // column 2.
    QLabel* name = cell(page.openCLGrid(), 0, 1);
    QLabel* description = cell(page.openCLGrid(), 0, 2);
    ASSERT_TRUE(name && description);
    EXPECT_EQ(name->text(), QStringLiteral("1) %1  ").arg(QString::fromStdString(device.name)));
    EXPECT_TRUE(description->text().startsWith(QStringLiteral("Compute Units: %1\nDevice Version: %2\nDriver Version: %3\nMemory: ")
                                                   .arg(device.computeUnits)
                                                   .arg(QString::fromStdString(device.deviceVersion))
                                                   .arg(QString::fromStdString(device.driverVersion))))
        << description->text().toStdString();

    // Half a MiB added before the division rounds to the nearest: 2047.6 MiB counts as 2048 and
    // goes on, where cutting off would give 2047 and skip.
    std::uint64_t const memoryMiB = (device.globalMemSize + kMiB / 2) / kMiB;
    if (memoryMiB <= 2047)
        GTEST_SKIP() << "the driver's device is too small to be chosen";
    // No device is stored, so the page picks the first by itself and reports its index; with a
    // stored device the index is -1, as in the reserve test.
    EXPECT_EQ(page.autoSelectedIndex(), 0);
    EXPECT_TRUE(page.openCLCheckBoxes().front()->isChecked());

    // Accepting the choice alone asks for no restart: a box would be an unexpected dialog.
    ModalScript script;
    page.apply(preferences);
    ASSERT_EQ(settings()->openCLDevices.size(), 1u);
    EXPECT_EQ(settings()->openCLDevices.front().deviceName, device.name);
    EXPECT_EQ(settings()->openCLDevices.front().platformName, device.platformName);
    EXPECT_TRUE(settings()->openCLEnabled);
    EXPECT_TRUE(script.unexpected().empty());
}

TEST_F(SystemPageTest, DeviceSizesDecideUsabilityAndStyle)
{
    struct Case
    {
        std::uint64_t memoryMiB;
        bool usable;
        QString nameStyle;
        QString descriptionStyle;
        QString note;
    };
    QString const red = QStringLiteral("QLabel {color : #FF0000; }");
    Case const cases[] = {
        {2047, false, red, red, QStringLiteral("------ Not Usable -----")},
        {6143, true, {}, QStringLiteral("QLabel {color : orange; }"), QStringLiteral("------ Warning -----")},
        {6144, true, {}, {}, {}},
    };
    for (Case const& c : cases) {
        OneMetalDevice device(c.memoryMiB);
        ZarnTovaPreferencesIPSPage sized;
        sized.createWidgets();
        sized.setupWidgets(preferences);
        SCOPED_TRACE(c.memoryMiB);
        ASSERT_EQ(sized.metalCheckBoxes().size(), 1);
        EXPECT_EQ(sized.metalCheckBoxes().front()->isEnabled(), c.usable);
        EXPECT_EQ(sized.metalCheckBoxes().front()->isCheckable(), c.usable);
        QLabel* name = cell(sized.metalGrid(), 0, 1);
        QLabel* description = cell(sized.metalGrid(), 0, 2);
        ASSERT_TRUE(name && description);
        EXPECT_EQ(name->styleSheet(), c.nameStyle);
        EXPECT_EQ(description->styleSheet(), c.descriptionStyle);
        // One decimal hides the border: 6143 and 6144 MiB both read 6.0GB, so only the style and
        // the note tell them apart.
        EXPECT_TRUE(description->text().startsWith(
            QStringLiteral("Compute Units: 8\nMemory: %1GB").arg(double(c.memoryMiB) / 1024.0, 0, 'f', 1)));
        EXPECT_EQ(description->text().contains(QStringLiteral("------")), !c.note.isEmpty());
        if (!c.note.isEmpty()) {
            EXPECT_TRUE(description->text().contains(c.note));
        }
    }
}

TEST_F(SystemPageTest, ReserveFollowsTheCheckedDeviceAndOkStoresTheLimit)
{
    OneMetalDevice device(8192);
    settings()->metalEnabled = true;
    settings()->metalDevices = {storedMetal(device.name)};
    // The reserve is the device's memory less the limit. 8 GiB less 2 would be 6, but the slider
    // ends at 5 and so stands there.
    settings()->maxGpuMemory = std::int64_t(2 * kGiB);
    build();
    EXPECT_EQ(page.modeBox()->currentIndex(), ZarnTovaPreferencesIPSPage::GpuMetal);
    EXPECT_TRUE(page.metalCheckBoxes().front()->isChecked());
    EXPECT_EQ(page.autoSelectedIndex(), -1);
    EXPECT_TRUE(page.reserveSlider()->isEnabled());
    EXPECT_EQ(page.reserveSlider()->minimum(), 0);
    EXPECT_EQ(page.reserveSlider()->maximum(), 5);
    EXPECT_EQ(page.reserveSlider()->value(), 5);
    EXPECT_EQ(page.reserveLabel()->text(), QStringLiteral("5.00GB"));

    ModalScript script; // nothing here needs a restart
    // OK with nothing changed keeps the limit, though the slider's range cannot show it.
    page.apply(preferences);
    EXPECT_EQ(settings()->maxGpuMemory, std::int64_t(2 * kGiB));
    page.setupWidgets(preferences);
    // A moved slider does count: 8 GiB less a reserve of 4 leaves 4.
    page.reserveSlider()->setValue(4);
    page.apply(preferences);
    EXPECT_EQ(settings()->maxGpuMemory, std::int64_t(4 * kGiB));
    EXPECT_TRUE(settings()->metalEnabled);
    EXPECT_FALSE(settings()->openCLEnabled);
    EXPECT_TRUE(script.unexpected().empty());
}

// Stored limits that the reserve's whole-GiB steps cannot show: OK with nothing changed leaves each as it is.
TEST_F(SystemPageTest, OkWithNothingChangedKeepsTheStoredLimit)
{
    struct Case
    {
        std::uint64_t memoryMiB;
        std::int64_t stored;
    };
    // The reserves would be 2596 MiB (about 2.54 GiB), 6 GiB and 1500 MiB (about 1.46 GiB): the
    // first and last fall between whole steps, and the second lies past the slider's end at 5.
    Case const cases[] = {
        {4644, std::int64_t(2048 * kMiB)}, {8192, std::int64_t(2 * kGiB)}, {6000, std::int64_t(4500 * kMiB)}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.memoryMiB);
        OneMetalDevice device(c.memoryMiB);
        settings()->metalEnabled = true;
        settings()->metalDevices = {storedMetal(device.name)};
        settings()->maxGpuMemory = c.stored;
        ZarnTovaPreferencesIPSPage shown;
        shown.createWidgets();
        shown.setupWidgets(preferences);
        ASSERT_TRUE(shown.reserveSlider()->isEnabled());
        ModalScript script;
        shown.apply(preferences);
        EXPECT_EQ(settings()->maxGpuMemory, c.stored);
        EXPECT_TRUE(script.unexpected().empty());
    }
}

TEST_F(SystemPageTest, TheLimitIsTakenFromTheSelectionAtOkAndIsNeverNegative)
{
    struct Case
    {
        std::uint64_t memoryMiB;
        bool check;
        int reserve; // -1 keeps the slider where set-up left it
        std::int64_t expected;
    };
    std::int64_t const stored = std::int64_t(2 * kGiB);
    Case const cases[] = {
        // Set up with the GPU off, then Metal chosen and its device checked.
        {8192, true, 2, std::int64_t(6 * kGiB)},
        // The slider kept the range of set-up (0 to 8): a reserve beyond the device gives no memory.
        {4096, true, -1, 0},
        // No device checked: there is no base, the stored limit stays.
        {8192, false, 2, stored},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.memoryMiB);
        OneMetalDevice device(c.memoryMiB);
        settings()->maxGpuMemory = stored;
        settings()->metalEnabled = false;
        settings()->metalDevices.clear();
        ZarnTovaPreferencesIPSPage off;
        off.createWidgets();
        off.setupWidgets(preferences);
        EXPECT_FALSE(off.reserveSlider()->isEnabled());
        // The engine is chosen only after set-up, so the limit has to come from the device checked
        // when apply runs: 8 GiB less 2 gives 6.
        off.modeBox()->setCurrentIndex(ZarnTovaPreferencesIPSPage::GpuMetal);
        // Set either way, so the case does not hang on what the page checked by itself.
        off.metalCheckBoxes().front()->setChecked(c.check);
        if (c.reserve >= 0)
            off.reserveSlider()->setValue(c.reserve);
        ModalScript script;
        script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
        off.apply(preferences);
        EXPECT_EQ(settings()->maxGpuMemory, c.expected);
        EXPECT_GE(settings()->maxGpuMemory, 0);
        EXPECT_TRUE(script.done()) << "changing the engine asks for a restart";
    }
}

TEST_F(SystemPageTest, TurningTheGpuOffAsksForARestartAndKeepsTheCheckedDevices)
{
    OneMetalDevice device(8192);
    settings()->metalEnabled = true;
    // Set as well, to see that turning the GPU off clears it along with Metal.
    settings()->cudaEnabled = true;
    settings()->metalDevices = {storedMetal(device.name)};
    build();
    page.modeBox()->setCurrentIndex(ZarnTovaPreferencesIPSPage::GpuDisabled);
    EXPECT_EQ(page.deviceStack()->currentIndex(), 0);
    ModalScript script;
    script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
    page.apply(preferences);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.seen().front().text,
              QStringLiteral("Pellix Pro needs to be restarted before these settings will take effect."));
    EXPECT_FALSE(settings()->metalEnabled || settings()->openCLEnabled || settings()->cudaEnabled);
    ASSERT_EQ(settings()->metalDevices.size(), 1u) << "checked devices are kept whatever the mode";
    EXPECT_EQ(settings()->metalDevices.front().deviceName, device.name);
}

TEST_F(SystemPageTest, MemoryAndFramesSlidersAndTheRunningCap)
{
    // 1 TiB has to exceed the machine's memory for the slider to stand at its end.
    settings()->maxMemory = std::int64_t(1024 * kGiB);
    int const threads = std::max(1, int(zarn::os::usableCpuCount()));
    // Exactly the CPU count, which shows no note; one more brings it up. With 8 CPUs the slider
    // runs to 32 and 9 already has the note.
    settings()->simultaneousRenders = threads;
    build();
    EXPECT_EQ(page.memorySlider()->minimum(), 1);
    EXPECT_EQ(page.memorySlider()->value(), page.memorySlider()->maximum()) << "capped at the machine's memory";
    EXPECT_EQ(page.framesSlider()->maximum(), 4 * threads);
    EXPECT_FALSE(page.framesLabel()->text().contains(QStringLiteral("Note")));
    page.framesSlider()->setValue(threads + 1);
    EXPECT_TRUE(page.framesLabel()->text().endsWith(
        QStringLiteral("\nNote: Setting this to a value greater than the number of CPU Cores can impact system usability.")));
    page.memorySlider()->setValue(1);
    EXPECT_EQ(page.memoryLabel()->text(), QStringLiteral("1.00GB"));

    auto const timeline = TimelineContext::shared();
    // The context is shared by the process. One is made only where none exists, and the same flag
    // decides whether it is removed at the end.
    bool const own = !timeline->imageProcessingContext;
    if (own)
        timeline->imageProcessingContext = std::make_unique<ZarnImageProcessing::Context>(0);
    ModalScript script;
    script.answer(QStringLiteral("Notification"), QStringLiteral("OK"));
    page.apply(preferences);
    EXPECT_TRUE(script.done()) << "a new frame count needs a restart";
    EXPECT_EQ(settings()->maxMemory, std::int64_t(kGiB));
    EXPECT_EQ(settings()->simultaneousRenders, threads + 1);
    // The memory limit reaches the running cache at once, while the frame count waits for the
    // restart.
    EXPECT_EQ(timeline->imageProcessingContext->hostCache.bound(), kGiB);
    if (own)
        timeline->imageProcessingContext.reset();
}

} // namespace
