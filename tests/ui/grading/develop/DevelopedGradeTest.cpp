// From the controls a colourist touches to the frame the raw decoder develops. Each case decodes the same
// generated clips (a chart and a ramp) before and after the edit and holds every sample of the graded frame
// against an independent computation from the ungraded one: the curve the curve widget draws (its own knots
// and handles), the lift/gamma/gain formula on the output signal and the ASC CDL formula on the log signal.
#include "../colour/ColourTestSupport.h"

#include "decode/sdk/Clip.h"
#include "look/K7QClipLookSettings.h"
#include "ui/grading/curves/BezierCurve.h"
#include "ui/grading/curves/CurveToolWidget.h"
#include "ui/grading/curves/CurveWidget.h"
#include "ui/grading/imagegrading/ImageGradingWidget.h"
#include "ui/grading/lgg/LggRgbWidget.h"
#include "ui/grading/lgg/LggSliderWidget.h"
#include "ui/grading/lgg/LiftGammaGainSliders.h"
#include "ui/grading/lgg/LiftGammaGainWheels.h"
#include "ui/lut/CdlSliderWidget.h"
#include "ui/lut/CdlSliders.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaSlider.h"

#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using Frame = std::vector<float>; // interleaved RGB, 0 to 1

// The frame the decoder develops with the look's settings block as it stands.
Frame develop(TOVA::K7QClip& clip, bool bypassOutputTransform = false)
{
    K7QSDK::Clip const* sdk = clip.getClip();
    size_t const width = sdk->Width(), height = sdk->Height();
    std::vector<uint16_t> pixels(width * height * 3);
    K7QSDK::ImageProcessingSettings settings = *clip.getK7QLookSettings()->getIps();
    settings.BypassOutputTransform = bypassOutputTransform;
    K7QSDK::VideoDecodeJob job;
    job.imageProcessingSettings = &settings;
    job.mode = K7QSDK::ModeDFRP;
    job.pixelType = K7QSDK::PixelRB6I;
    job.outputBuffer = pixels.data();
    job.bytesPerRow = width * 3 * sizeof(uint16_t);
    job.outputBufferSize = pixels.size() * sizeof(uint16_t);
    EXPECT_EQ(sdk->DecodeVideoFrame(0, job), K7QSDK::DecodeOK);
    Frame frame(pixels.size());
    std::transform(pixels.begin(), pixels.end(), frame.begin(),
                   [](uint16_t v) { return float(v) / 65535.0f; });
    return frame;
}

// The luma curve as the widget draws it for these control points (curve space, 0 to 1000): the Bezier
// path through its knots, flat from the end points to the edges. Solved for y by halving t on the
// segment that holds x.
double drawnCurve(QVector<QPointF> const& controlPoints, double x)
{
    BezierCurve curve(0, 5, 1000.0, 1.0);
    curve.setControlPoints(controlPoints);
    QPainterPath const path = curve.curvePath();
    double const at = x * 1000.0;
    QPointF const first = path.elementAt(0);
    QPointF const last = path.elementAt(path.elementCount() - 1);
    if (at <= first.x())
        return first.y() / 1000.0;
    if (at >= last.x())
        return last.y() / 1000.0;
    // Elements: the start, then three per cubic (two handles and the end).
    for (int e = 1; e + 2 < path.elementCount(); e += 3) {
        QPointF const p0 = path.elementAt(e - 1), p1 = path.elementAt(e), p2 = path.elementAt(e + 1),
                      p3 = path.elementAt(e + 2);
        if (at > p3.x())
            continue;
        auto const point = [&](double t) {
            double const u = 1.0 - t;
            return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        };
        double lo = 0.0, hi = 1.0;
        for (int i = 0; i < 80; ++i) {
            double const mid = 0.5 * (lo + hi);
            (point(mid).x() < at ? lo : hi) = mid;
        }
        return point(0.5 * (lo + hi)).y() / 1000.0;
    }
    return last.y() / 1000.0;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint const& at, Qt::MouseButtons buttons)
{
    Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Drags one point of the curve widget from where it is to `to` (curve space), as a user's mouse does;
// the widget is 1000 pixels square, so a pixel is a curve unit.
void dragPoint(CurveWidget* widget, QPointF const& from, QPoint const& to)
{
    auto const pixel = [](QPointF const& p) {
        return QPoint(int(std::lround(p.x())), 1000 - int(std::lround(p.y())));
    };
    QPoint const start = pixel(from);
    sendMouse(widget, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, start + QPoint(1, 0), Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, QPoint(to.x(), 1000 - to.y()), Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, QPoint(to.x(), 1000 - to.y()), Qt::NoButton);
}

class DevelopedGradeTest : public ColourPanelTest
{
protected:
    void SetUp() override
    {
        ColourPanelTest::SetUp();
        qRegisterMetaType<ClipLookTypes::CurveType>("ClipLookTypes::CurveType");
        grading = std::make_unique<ImageGradingWidget>();
        grading->connectTo(&controller(), nullptr, nullptr);
        lggWindow = std::make_unique<LiftGammaGainWheelsWindow>();
        lgg = std::make_unique<LiftGammaGainSliders>();
        lgg->connectTo(&controller(), lggWindow.get());
        lggWindow->connectTo(&controller());
        controller().limitsChanged();
    }

    void TearDown() override
    {
        lgg.reset();
        lggWindow.reset();
        grading.reset();
        ColourPanelTest::TearDown();
    }

    // A clip of the chart, shown by the controller.
    boost::shared_ptr<TOVA::K7QClip> showChart()
    {
        auto clip = rawClip({.colorVersion = 3, .scene = true, .width = 192, .height = 96});
        controller().onClipChanged(clip);
        return clip;
    }

    // A clip of a ramp from left to right, from the sensor's black up ten stops in equal steps, shown by the
    // controller: the developed frame holds the levels from black to white, not only the chart's.
    boost::shared_ptr<TOVA::K7QClip> showRamp()
    {
        RawClipOptions options{.colorVersion = 3, .width = 384, .height = 8};
        options.mosaic = [](k7q::ClipSpec const& spec, unsigned, uint64_t) {
            std::vector<uint16_t> sites(size_t(spec.width) * spec.height);
            double const top = double((1u << spec.bitDepth) - 1);
            for (uint32_t y = 0; y < spec.height; ++y)
                for (uint32_t x = 0; x < spec.width; ++x)
                    sites[size_t(y) * spec.width + x] = uint16_t(std::lround(std::min(
                        top, spec.blackLevel - 4.0 + 4.0 * std::pow(1024.0, double(x) / (spec.width - 1)))));
            return sites;
        };
        auto clip = rawClip(options);
        controller().onClipChanged(clip);
        return clip;
    }

    // The chart, then the ramp.
    boost::shared_ptr<TOVA::K7QClip> showSource(int source) { return source == 0 ? showChart() : showRamp(); }

    CurveWidget* curves() const
    {
        CurveWidget* const widget = grading->curveTool()->getCurveWidget();
        widget->setFixedSize(1000, 1000);
        return widget;
    }

    // The largest difference between the graded frame and `expected` of the ungraded one, over samples
    // away from the clamp at white and from the deepest blacks (the decoder's output tables are spaced in
    // linear light, too coarse there for the steep curves below 0.02); `low` and `high` get the range
    // of the inputs compared.
    static double worstDifference(Frame const& ungraded, Frame const& graded,
                                  std::function<double(double, int)> const& expected, double* low = nullptr,
                                  double* high = nullptr)
    {
        double worst = 0.0, lo = 1.0, hi = 0.0;
        for (size_t i = 0; i < ungraded.size(); ++i) {
            double const in = ungraded[i];
            double const want = expected(in, int(i % 3));
            if (in < 0.02 || in > 0.998 || want < 0.02 || want > 0.998)
                continue;
            lo = std::min(lo, in);
            hi = std::max(hi, in);
            worst = std::max(worst, std::abs(double(graded[i]) - want));
        }
        if (low)
            *low = lo;
        if (high)
            *high = hi;
        return worst;
    }

    std::unique_ptr<ImageGradingWidget> grading;
    std::unique_ptr<LiftGammaGainWheelsWindow> lggWindow;
    std::unique_ptr<LiftGammaGainSliders> lgg;
};

// Bent curves dragged into the widget develop as the widget draws them, sample by sample.
TEST_F(DevelopedGradeTest, TheLumaCurveDevelopsAsTheWidgetDrawsIt)
{
    struct Case
    {
        char const* what;
        QVector<QPoint> points;
    };
    std::vector<Case> cases = {
        {"midtones raised", {{0, 0}, {250, 250}, {500, 700}, {750, 750}, {1000, 1000}}},
        {"S curve", {{0, 0}, {250, 150}, {500, 500}, {750, 850}, {1000, 1000}}},
        {"ends moved in", {{80, 60}, {250, 300}, {480, 520}, {760, 700}, {930, 960}}},
        {"crushed shadows", {{0, 30}, {300, 120}, {550, 480}, {780, 820}, {1000, 970}}},
    };
    std::mt19937 random(135);
    for (int n = 0; n < 6; ++n) {
        std::uniform_int_distribution<int> shift(-70, 70), height(0, 1000);
        QVector<QPoint> points;
        for (int i = 0; i < 5; ++i) {
            int const x = std::clamp(i * 250 + shift(random), 0, 1000);
            points << QPoint(x, height(random));
        }
        cases.push_back({"random", points});
    }
    for (int source : {0, 1}) {
        SCOPED_TRACE(source == 0 ? "chart" : "ramp");
        auto const clip = showSource(source);
        Frame const ungraded = develop(*clip);
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " " << (&c - cases.data()));
            CurveWidget* const widget = curves();
            // The ends first, inwards: no drag passes a neighbour.
            for (int i : {0, 4, 1, 3, 2}) {
                QVector<QPointF> now;
                widget->getDataPoints(ClipLookTypes::CurveLuma, now);
                dragPoint(widget, now[i], c.points[i]);
            }
            QVector<QPointF> shown;
            widget->getDataPoints(ClipLookTypes::CurveLuma, shown);
            for (int i = 0; i < 5; ++i)
                ASSERT_EQ(shown[i], QPointF(c.points[i])) << "point " << i;
            float const* const stored = clip->getK7QLookSettings()->getIps()->UserCurve;
            EXPECT_FLOAT_EQ(stored[5], float(c.points[2].y()) / 1000.0f)
                << "the look holds the control points";

            Frame const graded = develop(*clip);
            double low = 0, high = 0;
            double const worst = worstDifference(
                ungraded, graded, [&](double in, int) { return drawnCurve(shown, in); }, &low, &high);
            EXPECT_LT(worst, 1e-3);
            EXPECT_LT(low, 0.2);
            EXPECT_GT(high, 0.6);
            widget->reset();
        }
    }
}

// What a control sets, read back from the look: lift, gamma and gain, and the CDL.
struct Grade
{
    float lift[3], gamma[3], gain[3];
    float slope[3], offset[3], power[3];
    float saturation;
};

Grade gradeOf(K7QClipLookSettings& look)
{
    return {{look.LiftRed().get(), look.LiftGreen().get(), look.LiftBlue().get()},
            {look.GammaRed().get(), look.GammaGreen().get(), look.GammaBlue().get()},
            {look.LGGainRed().get(), look.LGGainGreen().get(), look.LGGainBlue().get()},
            {look.SlopeRed().get(), look.SlopeGreen().get(), look.SlopeBlue().get()},
            {look.OffsetRed().get(), look.OffsetGreen().get(), look.OffsetBlue().get()},
            {look.PowerRed().get(), look.PowerGreen().get(), look.PowerBlue().get()},
            look.SaturationCDL().get()};
}

// Lift, gamma and gain on the output signal, per channel.
double liftGammaGain(Grade const& g, double in, int c)
{
    return std::pow(g.gain[c] * (g.lift[c] + in * (1.0 - g.lift[c])), 1.0 / g.gamma[c]);
}

// The ASC CDL on the log signal: slope, offset and power per channel, then the saturation about
// Rec. 709 luma.
std::array<double, 3> cdl(Grade const& g, float const* in)
{
    std::array<double, 3> u;
    for (int c = 0; c < 3; ++c)
        u[c] = std::pow(std::max(0.0, double(in[c]) * g.slope[c] + g.offset[c]), double(g.power[c]));
    double const luma = 0.2126 * u[0] + 0.7152 * u[1] + 0.0722 * u[2];
    for (int c = 0; c < 3; ++c)
        u[c] = luma + g.saturation * (u[c] - luma);
    return u;
}

// Each slider moved as a user moves it, the frame developed, and every sample held to the formula; the
// CDL cases develop with the output transform bypassed, so the frame is the graded log signal.
TEST_F(DevelopedGradeTest, LiftGammaGainAndCdlDevelopAsTheirFormulas)
{
    CdlSliders* const cdlSliders = grading->cdlSliders();
    auto control = [](auto* slider) { return slider->getControl(); };

    struct Move
    {
        char const* what;
        std::function<TovaCorrectionControl*()> control;
        int position; // of the slider
        bool logDomain;
    };
    std::vector<Move> const moves = {
        {"lift red", [&] { return control(lgg->lift()->red()); }, 100, false},
        {"gamma green", [&] { return control(lgg->gamma()->green()); }, 1400, false},
        {"gain blue", [&] { return control(lgg->gain()->blue()); }, 800, false},
        {"gain green", [&] { return control(lgg->gain()->green()); }, 1300, false},
        {"slope red", [&] { return control(cdlSliders->slope()->red()); }, 1200, true},
        {"offset green", [&] { return control(cdlSliders->offset()->green()); }, -50, true},
        {"power blue", [&] { return control(cdlSliders->power()->blue()); }, 1300, true},
        {"saturation", [&] { return control(cdlSliders->saturation()->slider()); }, 600, true},
    };
    for (int source : {0, 1}) {
        SCOPED_TRACE(source == 0 ? "chart" : "ramp");
        auto const clip = showSource(source);
        K7QClipLookSettings& look = *clip->getK7QLookSettings();
        Frame const ungraded = develop(*clip);
        Frame const ungradedLog = develop(*clip, true);
        for (Move const& move : moves) {
            SCOPED_TRACE(move.what);
            TovaCorrectionControl* const slider = move.control();
            int const before = slider->getSlider()->value();
            Grade const neutral = gradeOf(look);
            slider->setValue(move.position);
            Grade const graded = gradeOf(look);
            EXPECT_NE(std::memcmp(&neutral, &graded, sizeof(Grade)), 0) << "the control reached the look";
            Frame const developed = develop(*clip, move.logDomain);
            double worst = 0.0;
            size_t compared = 0;
            Frame const& in = move.logDomain ? ungradedLog : ungraded;
            for (size_t p = 0; p < in.size(); p += 3) {
                std::array<double, 3> want{};
                bool inside = true;
                for (int c = 0; c < 3; ++c) {
                    if (move.logDomain) {
                        // Away from the kink at 0, which the lattice of the log grading rounds off.
                        inside = inside && in[p + c] * graded.slope[c] + graded.offset[c] > 0.04;
                    } else {
                        want[c] = liftGammaGain(graded, in[p + c], c);
                        // Away from the deepest blacks, where the output tables are coarse for a steep gamma.
                        inside = inside && in[p + c] > 0.02;
                    }
                }
                if (move.logDomain)
                    want = cdl(graded, &in[p]);
                for (int c = 0; c < 3; ++c)
                    inside = inside && in[p + c] < 0.998 && want[c] > 0.002 && want[c] < 0.998;
                if (!inside)
                    continue;
                ++compared;
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(double(developed[p + c]) - want[c]));
            }
            EXPECT_GT(compared, in.size() / 3 / 4);
            EXPECT_LT(worst, 1e-3);
            slider->setValue(before);
        }
    }
}

} // namespace
