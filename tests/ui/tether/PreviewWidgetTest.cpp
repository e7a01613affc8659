/*
 * Drives the tether preview widget, and the top bar and control panel wired to it, with frames and
 * metadata made in memory; no test here starts a camera. The fixtures share a base that sends
 * QSettings to a temporary folder, and each adds a memory pool, a stream server and the objects it
 * needs. A test pushes a frame in, then reads the result back from the preview's scene items, from
 * the texts its metadata signal carried or from the panel's label. Frames given to updateImage are
 * checked at once, while those from worker threads need the event loop to run first.
 */
#include "ui/tether/PreviewWidget.h"

#include "camera/stream/StreamServer.h"
#include "ui/tether/CameraControlWidget.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/TetherSettings.h"
#include "ui/tether/TetherTestSupport.h"
#include "ui/tether/TopBar.h"
#include "core/MetadataFormatter.h"
#include "imaging/core/CpuMemoryPool.h"
#include "support/TempDir.h"

#include <QAction>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSettings>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <thread>

namespace {

using K7QStreamServer::PerFrameMetadata;

// The application's settings store in a temporary folder, empty at the start.
struct TetherSettingsFixture : ::testing::Test
{
    pellix::test::TempDir settingsDir;

    // The names and the path are set before the first QSettings object, because a
    // default-constructed one takes its file from them. A derived fixture that overrides SetUp has
    // to call this one first, as PreviewTest does.
    void SetUp() override
    {
        ensureApplication();
        QCoreApplication::setOrganizationName("pellix-test");
        QCoreApplication::setApplicationName("tether-panels");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settingsDir.path()));
        QSettings().clear();
    }
    // Call this before building the widget under test: a TopBar takes its location from the store
    // while it is constructed.
    static void store(const char* key, const QVariant& value)
    {
        QSettings settings;
        settings.beginGroup(kTetherSettingsGroup);
        settings.setValue(key, value);
        settings.sync();
    }
    // An absent key comes back as an invalid QVariant, whose toInt() is 0, so a test that expects
    // 0 would also have to check isValid().
    static QVariant stored(const char* key)
    {
        QSettings settings;
        settings.beginGroup(kTetherSettingsGroup);
        return settings.value(key);
    }
};

struct PreviewTest : TetherSettingsFixture
{
    // Members are destroyed in reverse order: the preview goes before the server it points to, and
    // the server before this pool. Keep the declarations in this order.
    ZarnImageProcessing::CpuMemoryPool pool{16ul << 20};
    K7QStreamServer::StreamServer server{&pool, nullptr, 0};
    std::unique_ptr<PreviewWidget> preview;
    std::vector<QStringList> panelTexts;

    void SetUp() override
    {
        TetherSettingsFixture::SetUp();
        preview = std::make_unique<PreviewWidget>(&server, nullptr);
        // The connection has no receiver object, so the lambda runs directly in the emitting
        // thread and panelTexts is filled before the emitting call returns. The tests can
        // therefore count entries without running an event loop.
        QObject::connect(preview.get(), &PreviewWidget::onPerFrameMetadata,
                         [this](const QString& a, const QString& f, const QString& d) {
                             panelTexts.push_back({a, f, d});
                         });
    }

    // Four bytes per pixel, each set to value: 16 by 8 takes 512 bytes. The deleter uses delete[]
    // to match the array new and is kept through the cast to shared_ptr<void>. The function is
    // static so that TopBarTest can use it without this fixture.
    static boost::shared_ptr<void> pixels(size_t w, size_t h, uint8_t value)
    {
        boost::shared_ptr<uint8_t> p(new uint8_t[w * h * 4], [](uint8_t* q) { delete[] q; });
        std::fill(p.get(), p.get() + w * h * 4, value);
        return boost::static_pointer_cast<void>(p);
    }
    void frame(const PerFrameMetadata& m, size_t w = 16, size_t h = 8)
    {
        preview->updateImage(pixels(w, h, 200), w * h * 4, w, h, boost::make_shared<PerFrameMetadata>(m),
                             false);
    }
    // An empty string means either no text item or one without text; hasOverlay() tells the two
    // apart.
    QString overlay() const
    {
        for (QGraphicsItem* item : preview->scene()->items())
            if (auto* text = dynamic_cast<OutlinedTextItem*>(item))
                return text->toPlainText();
        return QString();
    }
    bool hasOverlay() const
    {
        for (QGraphicsItem* item : preview->scene()->items())
            if (dynamic_cast<OutlinedTextItem*>(item))
                return true;
        return false;
    }
    // With no picture in the scene the result is a default QSize, -1 by -1, for which isEmpty() is
    // true.
    QSize pictureSize() const
    {
        for (QGraphicsItem* item : preview->scene()->items())
            if (auto* p = dynamic_cast<QGraphicsPixmapItem*>(item))
                return p->pixmap().size();
        return {};
    }
};

// The aperture is in tenths, so 28 reads as 2.8, and a kind of 1 gives the T form instead of f/.
PerFrameMetadata lens(uint32_t aperture, uint32_t focal, uint32_t focus, int32_t unit = 0, int32_t kind = 0)
{
    PerFrameMetadata m;
    m.aperture = aperture;
    m.focalLength = focal;
    m.focusDistance = focus;
    m.focusDistanceUnit = unit;
    m.apertureKind = kind;
    return m;
}

TEST_F(PreviewTest, TheOverlayHoldsALineForEachNonZeroValue)
{
    preview->enableZarnLogo(false);
    struct Case
    {
        PerFrameMetadata metadata;
        const char* overlay;
    };
    // 65520 and 70000 both read CLOSED, the second even with kind 1, so a closed aperture wins
    // over the T form.
    const Case cases[] = {
        {lens(0, 0, 0), nullptr},
        {lens(28, 50, 0), "Aperture: f/2.8\nFocal Length: 50mm"},
        {lens(0, 35, 0), "Focal Length: 35mm"},
        {lens(65520, 0, 0), "Aperture: CLOSED"},
        {lens(70000, 0, 0, 0, 1), "Aperture: CLOSED"},
        {lens(56, 0, 0, 0, 1), "Aperture: T5.6"},
    };
    for (const Case& c : cases) {
        frame(c.metadata);
        EXPECT_EQ(pictureSize(), QSize(16, 8));
        if (!c.overlay) {
            EXPECT_FALSE(hasOverlay());
            continue;
        }
        EXPECT_EQ(overlay().trimmed().toStdString(), c.overlay);
    }
    EXPECT_TRUE(panelTexts.empty()) << "the Viewer location sends nothing to the panel";
    // Six frames were shown, five of them with text. Were old items kept, the scene would hold 11
    // instead of one picture and one text.
    EXPECT_EQ(preview->scene()->items().size(), 2) << "each frame replaces the scene's content";
}

TEST_F(PreviewTest, TheControlsLocationSendsTheThreeTextsAndDisabledClearsThem)
{
    preview->enableZarnLogo(false);
    // Location 1 is Controls and 2 is Disabled. The switch sends three empty texts straight away,
    // before any frame arrives.
    preview->onMetadataViewChanged(1);
    ASSERT_EQ(panelTexts.size(), 1u);
    EXPECT_EQ(panelTexts[0], QStringList({"", "", ""}));
    // The values are zero, yet three texts go out: this location shows zeros, whereas the overlay
    // leaves them out.
    frame(lens(0, 0, 0));
    ASSERT_EQ(panelTexts.size(), 2u);
    EXPECT_EQ(panelTexts[1],
              QStringList({"f/0", "0mm",
                           QString::fromStdString(MetadataFormatter::format_focus_distance(false, 0))}));
    EXPECT_FALSE(hasOverlay());
    frame(lens(28, 50, 1500));
    preview->onMetadataViewChanged(2);
    EXPECT_EQ(panelTexts.back(), QStringList({"", "", ""}));
    frame(lens(28, 50, 1500));
    EXPECT_FALSE(hasOverlay());
    // The four entries are the clearing on entering Controls, two frames and the clearing on
    // Disabled; the frame after that adds none.
    EXPECT_EQ(panelTexts.size(), 4u);
}

TEST_F(PreviewTest, TheLogoDropsFramesAndStaysFittedOnResize)
{
    EXPECT_TRUE(preview->isLogoEnabled());
    const QSize logo = pictureSize();
    ASSERT_FALSE(logo.isEmpty()) << "the logo resource is compiled in";
    frame(lens(28, 50, 1500), 32, 16);
    EXPECT_EQ(pictureSize(), logo);
    EXPECT_FALSE(hasOverlay());
    for (QSize size : {QSize(700, 300), QSize(513, 271), QSize(1201, 999)}) {
        preview->resize(size);
        // The widget is never shown, and Qt holds back the resize event of a hidden widget, so the
        // test sends one itself.
        QResizeEvent event(size, QSize());
        QCoreApplication::sendEvent(preview.get(), &event);
        EXPECT_EQ(preview->scene()->items().size(), 1);
        // Fitting must leave the pixmap itself alone: a scaled copy put in its place would have
        // another size.
        EXPECT_EQ(pictureSize(), logo);
    }
    preview->enableZarnLogo(false);
    EXPECT_TRUE(preview->scene()->items().isEmpty());
    preview->enableZarnLogo(true);
    EXPECT_EQ(pictureSize(), logo);
}

TEST_F(PreviewTest, ItKeepsATwoToOneShape)
{
    EXPECT_EQ(preview->heightForWidth(1000), 500);
    // Half of an odd width is rounded down: 1001 gives 500.
    EXPECT_EQ(preview->heightForWidth(1001), 500);
    EXPECT_EQ(preview->widthForHeight(400), 800);
    EXPECT_TRUE(preview->sizePolicy().hasHeightForWidth());
    EXPECT_TRUE(preview->sizePolicy().hasWidthForHeight());
}

TEST_F(PreviewTest, FramesFromDecoderThreadsAreShownOnTheGuiThread)
{
    preview->enableZarnLogo(false);
    std::vector<std::thread> decoders;
    for (int t = 0; t < 3; ++t)
        decoders.emplace_back([this, t] {
            for (int i = 0; i < 20; ++i) {
                // The widths are 8, 16 and 24, and four rows of four bytes per pixel make w * 16
                // bytes. Which thread's frame comes last is open, so only the height, 4 for them
                // all, is compared below.
                const size_t w = 8 + 8 * t;
                preview->onDecodeComplete(pixels(w, 4, uint8_t(i)), w * 16, w, 4,
                                          boost::make_shared<PerFrameMetadata>(lens(28, 0, 0)), false);
                // Scene operations from this thread are refused.
                preview->clear();
            }
        });
    for (auto& d : decoders)
        d.join();
    // With the logo off the scene starts empty, so a size that is not empty means a frame has come
    // through.
    ASSERT_TRUE(spin([&] { return !pictureSize().isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(pictureSize().height(), 4);
    EXPECT_EQ(overlay().trimmed(), "Aperture: f/2.8");
}

struct TopBarTest : TetherSettingsFixture
{
    // The order matters: the server's initializer reads controller->camera, so the controller must
    // be built first, and the pool and controller are destroyed after the server.
    ZarnImageProcessing::CpuMemoryPool pool{16ul << 20};
    std::unique_ptr<CameraController> controller =
        std::make_unique<CameraController>(nullptr, "Pellix test", "1.0");
    std::unique_ptr<K7QStreamServer::StreamServer> server =
        std::make_unique<K7QStreamServer::StreamServer>(&pool, controller->camera, 0);
};

QAction* checkedLocation(TopBar& bar)
{
    for (QAction* a : bar.findChildren<QAction*>())
        if (a->isCheckable() && a->isChecked())
            return a;
    return nullptr;
}

TEST_F(TopBarTest, TheStoredLocationIsCheckedAppliedAndReplacedByTheUsersChoice)
{
    store("metadata_display_loc", 1);
    PreviewWidget preview(server.get(), nullptr);
    CameraControlWidget panel(CameraControlWidget::TetherWindowMode, controller.get(), server.get(), &preview,
                              nullptr);
    TopBar bar(nullptr);
    ASSERT_TRUE(checkedLocation(bar));
    EXPECT_EQ(checkedLocation(bar)->text(), "Controls");
    // The bar knows no preview until this call, so this is where the stored location reaches it.
    bar.connectTo(&panel, &preview);
    EXPECT_EQ(preview.metadataLocation(), 1);
    preview.enableZarnLogo(false);
    preview.updateImage(PreviewTest::pixels(8, 4, 1), 128, 8, 4,
                        boost::make_shared<PerFrameMetadata>(lens(0, 50, 0)), false);
    EXPECT_EQ(panel.metadataLabel()->text(),
              "f/0  /  50mm  /  " +
                  QString::fromStdString(MetadataFormatter::format_focus_distance(false, 0)));

    QAction* disabled = nullptr;
    for (QAction* a : bar.findChildren<QAction*>())
        if (a->text() == "Disabled")
            disabled = a;
    ASSERT_TRUE(disabled);
    // One trigger, as from the user's choice in the menu, must change the preview, clear the
    // panel's label and store the new location.
    disabled->trigger();
    EXPECT_EQ(preview.metadataLocation(), 2);
    EXPECT_TRUE(panel.metadataLabel()->text().isEmpty());
    EXPECT_EQ(stored("metadata_display_loc").toInt(), 2);
    // A new bar starts from the store and not from the first bar's state, so it shows that the
    // choice lasts.
    TopBar again(nullptr);
    ASSERT_TRUE(checkedLocation(again));
    EXPECT_EQ(checkedLocation(again)->text(), "Disabled");

    store("metadata_display_loc", 7);
    TopBar outside(nullptr);
    EXPECT_FALSE(checkedLocation(outside)) << "a location outside 0..2 checks nothing";
}

TEST_F(TopBarTest, ThePanelJoinsTheNonEmptyLensTexts)
{
    PreviewWidget preview(server.get(), nullptr);
    CameraControlWidget panel(CameraControlWidget::TetherWindowMode, controller.get(), server.get(), &preview,
                              nullptr);
    struct Case
    {
        QString a, f, d, shown;
    };
    // An empty text takes its separator with it: "f/2.8", "" and "3m" give one slash, not two.
    for (const Case& c : {Case{"", "50mm", "", "50mm"}, Case{"f/2.8", "", "3m", "f/2.8  /  3m"},
                          Case{"", "", "", ""}, Case{"T2", "35mm", "1m", "T2  /  35mm  /  1m"}}) {
        panel.onPerFrameMetadata(c.a, c.f, c.d);
        EXPECT_EQ(panel.metadataLabel()->text(), c.shown);
    }
}

} // namespace
