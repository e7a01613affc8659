#include "ColourTestSupport.h"

#include "effects/HdrBlendSettings.h"
#include "ui/grading/colour/HdrWidget.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSlider.h"

#include "clip/ClipMetadataStore.h"
#include "clip/kinds/SourceGraphRun.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "look/K7QClipLookSettings.h"
#include "support/QtPrinters.h"

#include <QProcess>
#include <QSignalSpy>

#include <boost/bind/bind.hpp>

#include <atomic>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

QStringList itemTexts(QComboBox const* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

class HdrWidgetTest : public ColourPanelTest
{
protected:
    void SetUp() override
    {
        ColourPanelTest::SetUp();
        m_widget = std::make_unique<HdrWidget>();
        QStringList const failed = failedConnections([&] { m_widget->connectTo(&controller(), &m_viewer); });
        EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
        controller().batchStarted.connect([this] { ++m_batches; });
        m_widget->resize(360, 80);
        m_widget->show();
    }
    void TearDown() override
    {
        m_widget.reset();
        ColourPanelTest::TearDown();
    }

    // A clip paired from two exposure tracks (HDR mode 1) or one that reports mode 2, with the given blend.
    Clipptr_t hdrClip(int mode, HdrBlendSettings::HdrSetting setting, float bias)
    {
        auto const clip = rawClip({.frames = 2, .hdrMode = mode == 2 ? 2 : 0});
        if (mode == 1)
            clip->setNumSubClipTracks(2);
        if (auto settings = clip->getHdrBlendSettings()) {
            settings->setHdrSetting(setting);
            settings->setBias(bias);
        }
        return clip;
    }

    void choose(int index)
    {
        m_widget->modeBox()->setCurrentIndex(index);
        emit m_widget->modeBox()->activated(index);
    }

    FakeViewer m_viewer;
    std::unique_ptr<HdrWidget> m_widget;
    int m_batches = 0;
};

// Develops frames of a raw clip on the CPU the way the timeline asks them, at full resolution.
class Developer
{
public:
    Developer()
        : m_decoding(boost::bind(&ZarnImageProcessing::CpuMemoryPool::getAuto, m_processing.memoryPool.get(),
                                 boost::placeholders::_1, boost::placeholders::_2))
    {
        m_context.imageProcessingContext = &m_processing;
        m_context.decodeContext = &m_decoding;
        K7Q::ContextOptions options;
        options.asyncDecodeCount = 2;
        m_ready = m_decoding.initialize(options);
    }
    ~Developer() { m_decoding.shutdown(); }

    // The frame's 16-bit samples, row by row; empty when it did not develop.
    std::vector<std::uint16_t> samples(TOVA::K7QClip& clip, std::uint64_t frame)
    {
        if (!m_ready)
            return {};
        TOVA::FrameContext request;
        request.mode = 1;
        request.pixelType = int(K7QSDK::PixelRB6I);
        request.frame = frame;
        std::string key;
        unsigned long width = 0, height = 0;
        auto const root = clip.createDecodeGraph(&m_context, request, key, width, height);
        if (!root)
            return {};
        auto capture = boost::make_shared<pellix::test::CaptureSourceImage>(&m_processing);
        auto child = boost::make_shared<ZarnImageProcessing::GraphNode>();
        child->addComponent(capture);
        TOVA::K7QClip::findLeafNode(root)->addChild(child);
        ZarnImageProcessing::GraphImageProcessor processor(false, nullptr);
        if (!processor.processGraph(root, "hdr test") || !capture->image)
            return {};
        auto const bytes = pellix::test::pixelBytes(*capture->image);
        std::vector<std::uint16_t> out(bytes.size() / 2);
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }

    // The mean 16-bit code of the frame's samples, from the given share of its rows down; negative when it
    // did not develop.
    double mean(TOVA::K7QClip& clip, std::uint64_t frame, double fromRows = 0.0)
    {
        auto const all = samples(clip, frame);
        std::size_t const first = std::size_t(double(all.size()) * fromRows);
        double sum = 0.0;
        for (std::size_t i = first; i < all.size(); ++i)
            sum += all[i];
        return all.size() > first ? sum / double(all.size() - first) : -1.0;
    }

private:
    ZarnImageProcessing::Context m_processing{1};
    K7Q::Context m_decoding;
    TOVA::Context m_context;
    bool m_ready = false;
};

// A clip made with the sample generator's --hdr, as a user makes one, shown in the panel: its blends are
// offered, each develops as its exposures say, and the choice is written into the clip's sidecar.
TEST_F(HdrWidgetTest, AGeneratedHdrClipOffersTheBlendsAndDevelopsEach)
{
    QProcess generator;
    generator.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/k7q-samplegen"),
                    {QStringLiteral("--out"), QString::fromStdString(m_dir.path()) + QStringLiteral("/hdr"),
                     QStringLiteral("--hdr"), QStringLiteral("--frames"), QStringLiteral("1"),
                     QStringLiteral("--size"), QStringLiteral("128x64"), QStringLiteral("--noise"),
                     QStringLiteral("0")});
    ASSERT_TRUE(generator.waitForFinished(600000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    QString const path = QString::fromLocal8Bit(generator.readAllStandardOutput()).trimmed();
    auto const clip = boost::make_shared<TOVA::K7QClip>(path, true, 2, __FILE__, __LINE__);
    ASSERT_TRUE(clip->is_loaded());
    EXPECT_EQ(clip->getHdrMode(), TOVA::Clip::DuospanHdr);

    m_viewer.display(clip);
    EXPECT_EQ(itemTexts(m_widget->modeBox()),
              (QStringList{"A Frame", "X Frame", "Simple Blend", "Sennavel"}));
    auto const settings = clip->getHdrBlendSettings();
    ASSERT_TRUE(settings);

    Developer developer;
    choose(0);
    double const a = developer.mean(*clip, 0);
    choose(1);
    EXPECT_EQ(settings->getHdrSetting(), HdrBlendSettings::XFrame);
    double const x = developer.mean(*clip, 0);
    ASSERT_GT(a, 0.0);
    ASSERT_GT(x, 0.0);
    EXPECT_LT(x, a);
    // Darker by the stops the file records: the X frame develops as the A frame does that many stops down.
    float const stops = clip->getMetadata()->getItem(ClipMetadata::HdrStopsOver).value.toFloat();
    EXPECT_GT(stops, 0.0f);
    // Below the sample's band of highlights, which A clips and X holds.
    double const xBelow = developer.mean(*clip, 0, 0.25);
    choose(0);
    clip->getK7QLookSettings()->getIps()->ExposureCompensation = -stops;
    double const aStopsDown = developer.mean(*clip, 0, 0.25);
    clip->getK7QLookSettings()->getIps()->ExposureCompensation = 0.0f;
    EXPECT_NEAR(xBelow, aStopsDown, 0.005 * aStopsDown) << "A " << a << " X " << x;

    // Simple Blend lies between the two and moves toward A with its bias, as typed into the panel.
    auto blendWithBias = [&](double bias) {
        m_widget->blendBiasSpinBox()->setValue(bias);
        emit m_widget->blendBiasSpinBox()->editingFinished();
        return developer.mean(*clip, 0);
    };
    choose(2);
    EXPECT_EQ(settings->getHdrSetting(), HdrBlendSettings::Duospan);
    double const even = blendWithBias(0.0);
    double const towardA = blendWithBias(0.5);
    double const towardX = blendWithBias(-0.5);
    EXPECT_GT(even, x);
    EXPECT_LT(even, a);
    EXPECT_GT(towardA, even);
    EXPECT_LT(towardX, even);
    EXPECT_FLOAT_EQ(settings->getBias(), -0.5f);

    // Sennavel takes the highlights A clipped from X, more or less as its amount says, and leaves the rest of
    // the picture as A has it; exposure down, as a colourist grades such a clip, so that the highlights come
    // into view. The sample's highlights are its top quarter.
    clip->getK7QLookSettings()->getIps()->ExposureCompensation = -4.0f;
    choose(0);
    auto const aDown = developer.samples(*clip, 0);
    ASSERT_FALSE(aDown.empty());
    std::size_t const band = aDown.size() / 4;
    // Two rows down from the band, clear of the demosaic's reach into it (the sample is 64 rows high).
    std::size_t const belowBand = band + 2 * aDown.size() / 64;
    // The mean difference of two developed frames' samples over [first, last).
    auto apart = [](std::vector<std::uint16_t> const& p, std::vector<std::uint16_t> const& q,
                    std::size_t first, std::size_t last) {
        double sum = 0.0;
        for (std::size_t i = first; i < last; ++i)
            sum += std::abs(double(p[i]) - double(q[i]));
        return sum / double(last - first);
    };
    auto sennavelWith = [&](double amount) {
        m_widget->highlightCompressionSpinBox()->setValue(amount);
        emit m_widget->highlightCompressionSpinBox()->editingFinished();
        return developer.samples(*clip, 0);
    };
    choose(3);
    EXPECT_EQ(settings->getHdrSetting(), HdrBlendSettings::Sennavel);
    auto const least = sennavelWith(-1.0);
    auto const middle = sennavelWith(0.0);
    auto const most = sennavelWith(1.0);
    EXPECT_FLOAT_EQ(settings->getBias(), 1.0f);
    for (auto const* sennavel : {&least, &middle, &most}) {
        ASSERT_EQ(sennavel->size(), aDown.size());
        EXPECT_GT(apart(*sennavel, aDown, 0, band), 20.0) << "Sennavel's highlights are the A frame's";
        EXPECT_LT(apart(*sennavel, aDown, belowBand, aDown.size()), 1.0)
            << "Sennavel moved the picture below them";
    }
    EXPECT_GT(apart(most, least, 0, band), 20.0) << "the amount changed nothing";
    clip->getK7QLookSettings()->getIps()->ExposureCompensation = 0.0f;
    choose(2);
    blendWithBias(-0.5);

    // The choice reaches the sidecar, and a fresh clip of the same file reads it back.
    QString const sidecar = QString::fromStdString(m_dir.path()) + QStringLiteral("/hdr.VMK");
    ASSERT_TRUE(clip->saveToVmk(sidecar));
    auto const reread = boost::make_shared<TOVA::K7QClip>(path, true, 2, __FILE__, __LINE__);
    ASSERT_TRUE(reread->loadVmk(sidecar));
    ASSERT_TRUE(reread->getHdrBlendSettings());
    EXPECT_EQ(reread->getHdrBlendSettings()->getHdrSetting(), HdrBlendSettings::Duospan);
    EXPECT_FLOAT_EQ(reread->getHdrBlendSettings()->getBias(), -0.5f);
    EXPECT_NEAR(developer.mean(*reread, 0), towardX, 1.0);
}

TEST_F(HdrWidgetTest, EachHdrModeGetsItsMenu)
{
    struct Case
    {
        int mode;
        QStringList items;
    } const cases[] = {{0, {}},
                       {1, {"A Frame", "X Frame", "Simple Blend"}},
                       {2, {"A Frame", "X Frame", "Simple Blend", "Sennavel"}}};
    for (Case const& c : cases) {
        Clipptr_t const clip = hdrClip(c.mode, HdrBlendSettings::AFrame, 0.0f);
        ASSERT_EQ(int(clip->getHdrMode()), c.mode);
        m_viewer.display(clip);
        EXPECT_EQ(m_widget->getClip(), clip);
        EXPECT_EQ(itemTexts(m_widget->modeBox()), c.items) << c.mode;
        if (c.mode) {
            QList<int> values;
            for (int i = 0; i < m_widget->modeBox()->count(); ++i)
                values << m_widget->modeBox()->itemData(i, Qt::UserRole).toInt();
            EXPECT_EQ(values, (QList<int>{0, 3, 1, 2}).mid(0, c.items.size()));
        }
    }
}

TEST_F(HdrWidgetTest, TheStoredBlendPicksItemPageAndControls)
{
    struct Case
    {
        int mode;
        HdrBlendSettings::HdrSetting setting;
        float bias;
        int index;
        int page;
        double blendSpin;
        int blendSlider;
        double compressionSpin;
        int compressionSlider;
    } const cases[] = {
        {1, HdrBlendSettings::Duospan, 0.25f, 2, 2, 0.25, 250, 0.0, 0},
        {1, HdrBlendSettings::Duospan, -0.0015f, 2, 2, -0.002, -1, 0.0, 0}, // truncated toward zero
        {2, HdrBlendSettings::Sennavel, 0.5f, 3, 3, 0.0, 0, 0.5, 500},
        {1, HdrBlendSettings::Sennavel, 0.5f, -1, 3, 0.0, 0, 0.5, 500}, // no such item in mode 1
        {2, HdrBlendSettings::XFrame, 0.7f, 1, 1, 0.0, 0, 0.0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " setting " << c.setting << " bias " << c.bias);
        m_viewer.display(hdrClip(c.mode, c.setting, c.bias));
        EXPECT_EQ(m_widget->modeBox()->currentIndex(), c.index);
        EXPECT_EQ(m_widget->currentPage(), c.page);
        EXPECT_NEAR(m_widget->blendBiasSpinBox()->value(), c.blendSpin, 1e-9);
        EXPECT_EQ(m_widget->blendBiasSlider()->value(), c.blendSlider);
        EXPECT_NEAR(m_widget->highlightCompressionSpinBox()->value(), c.compressionSpin, 1e-9);
        EXPECT_EQ(m_widget->highlightCompressionSlider()->value(), c.compressionSlider);
    }
    EXPECT_EQ(m_batches, 0) << "showing a clip is no edit";
}

TEST_F(HdrWidgetTest, AModeChoiceWritesTheSettingWithoutAnUndoStep)
{
    Clipptr_t const clip = hdrClip(2, HdrBlendSettings::Sennavel, 0.4f);
    m_viewer.display(clip);
    auto const settings = clip->getHdrBlendSettings();
    m_widget->blendBiasSpinBox()->setValue(-0.3f);

    choose(1);
    EXPECT_EQ(settings->getHdrSetting(), HdrBlendSettings::XFrame);
    EXPECT_FLOAT_EQ(settings->getBias(), 0.4f) << "X Frame keeps the bias";
    EXPECT_EQ(m_widget->currentPage(), 1);
    EXPECT_EQ(m_batches, 1);

    // Simple Blend takes the blend-bias field, not the compression one.
    choose(2);
    EXPECT_EQ(settings->getHdrSetting(), HdrBlendSettings::Duospan);
    EXPECT_FLOAT_EQ(settings->getBias(), -0.3f);
    choose(3);
    EXPECT_FLOAT_EQ(settings->getBias(), 0.4f);
    EXPECT_EQ(m_batches, 3);
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(HdrWidgetTest, AModeChoiceWithoutAClipOnlySwitchesThePage)
{
    Clipptr_t const clip = hdrClip(2, HdrBlendSettings::AFrame, 0.0f);
    m_viewer.display(clip);
    m_viewer.display(Clipptr_t());
    EXPECT_FALSE(m_widget->getClip());
    QSignalSpy batch(m_widget.get(), SIGNAL(batchUpdateRequested()));
    choose(3);
    EXPECT_EQ(m_widget->currentPage(), 3);
    EXPECT_EQ(batch.count(), 0);
    EXPECT_EQ(clip->getHdrBlendSettings()->getHdrSetting(), HdrBlendSettings::AFrame);
}

TEST_F(HdrWidgetTest, TheSameClipAndSettingsLeaveTheControlsAlone)
{
    Clipptr_t const clip = hdrClip(1, HdrBlendSettings::Duospan, 0.25f);
    m_viewer.display(clip);
    clip->getHdrBlendSettings()->setBias(0.9f);
    m_viewer.display(clip);
    EXPECT_EQ(m_widget->blendBiasSlider()->value(), 250);
    // Another settings object of the same clip is shown.
    m_widget->updateWidgets(clip->getLookSettings());
    EXPECT_EQ(m_widget->blendBiasSlider()->value(), 900);
}

TEST_F(HdrWidgetTest, ADragIsOneBracketOfLiveChanges)
{
    Clipptr_t const clip = hdrClip(1, HdrBlendSettings::Duospan, 0.0f);
    m_viewer.display(clip);
    auto const settings = clip->getHdrBlendSettings();
    TovaSlider* const slider = m_widget->blendBiasSlider();
    ASSERT_TRUE(slider->isVisible());
    int moves = 0;
    colourtest::dragSlider(slider, 10, 3, [&] {
        ++moves;
        EXPECT_FLOAT_EQ(settings->getBias(), slider->sliderPosition() / 1000.0f);
        EXPECT_NEAR(m_widget->blendBiasSpinBox()->value(), slider->sliderPosition() / 1000.0, 1e-3);
    });
    EXPECT_NE(settings->getBias(), 0.0f);
    EXPECT_EQ(m_viewer.started, 1);
    EXPECT_EQ(m_viewer.finished, 1);
    EXPECT_EQ(m_viewer.changes, moves + 1) << "every move and the release";
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(m_batches, 0);

    // A release without a move still announces a change and ends the bracket.
    colourtest::dragSlider(slider, 0, 0, [] {});
    EXPECT_EQ(m_viewer.changes, moves + 2);
    EXPECT_EQ(m_viewer.finished, 2);

    // A typed bias is one batch.
    m_widget->blendBiasSpinBox()->setValue(-0.125f);
    emit m_widget->blendBiasSpinBox()->editingFinished();
    EXPECT_FLOAT_EQ(settings->getBias(), -0.125f);
    EXPECT_EQ(slider->value(), -125);
    EXPECT_EQ(m_batches, 1);
}

TEST_F(HdrWidgetTest, RenderThreadsReadWholeValuesWhileTheBiasIsDragged)
{
    Clipptr_t const clip = hdrClip(1, HdrBlendSettings::Duospan, 0.0f);
    m_viewer.display(clip);
    auto const settings = clip->getHdrBlendSettings();
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                // Every value the slider writes is a whole number of thousandths.
                float const bias = settings->getBias();
                float const scaled = bias * 1000.0f;
                if (std::abs(scaled - std::round(scaled)) > 1e-2f || std::abs(bias) > 1.0f)
                    ++torn;
                if (settings->getKey().isEmpty())
                    ++torn;
            }
        });
    }
    for (int i = 0; i < 5; ++i)
        colourtest::dragSlider(m_widget->blendBiasSlider(), i % 2 ? -7 : 7, 8, [] {});
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
