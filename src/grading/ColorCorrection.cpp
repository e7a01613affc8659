/*
 * Keeps the look of the shown clip and the grading controls in step. Control slots write into
 * m_currentLook and call changed(), which the batch depth and the throttle may hold back before
 * colorCorrectionChanged goes out. In the other direction, onClipChanged swaps clip and look, and
 * setColorCorrection sends the look's values to the controls. Two counters must stay balanced:
 * m_batchDepth silences changes inside a batch, and m_editDepth delays telling the clip until the
 * edit ends. Setters that take a look only write to it, so their caller has to announce the
 * change.
 */
#include "grading/ColorCorrection.h"

#include "clip/Clip.h"
#include "clip/kinds/K7QClip.h"
#include "core/TovaSettings.h"
#include "grading/ColorCorrectionBatch.h"
#include "look/DummyClipLookSettings.h"
#include "look/K7QClipLookSettings.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace {

using FloatAccessor = ClipLookSettings::FloatProperty& (ClipLookSettings::*)();

// A notification interval for a limit of updates per second; without a limit the forced paths use 100 ms.
int throttleIntervalFor(int maxUpdatesPerSecond)
{
    // Integer division: 60 updates per second give 16 ms. A limit above 1000 gives 0, which the
    // clamp raises to 1 ms so that the timer still spaces the signals.
    int const interval = maxUpdatesPerSecond > 0 ? 1000 / maxUpdatesPerSecond : 1000 / 10;
    return std::clamp(interval, 1, 1000);
}

// The look holds a value within the range a render of it gives.
void setFloat(ClipLookSettingsPtr const& look, FloatAccessor accessor, float value)
{
    // NaN has to be stopped here, because std::clamp compares with it, finds nothing true and
    // hands it back unchanged. The property then keeps its old value.
    if (!look || std::isnan(value))
        return;
    ClipLookSettings::FloatProperty& property = ((*look).*accessor)();
    // The accessor picks the property at run time, so one function serves the float setters and
    // the live edits, and both clamp in the same way.
    property.set(ColorCorrection::heldValue(*look, property, value));
}

// E is spelled out at each call and Property is deduced from the argument, so one helper covers
// properties of different enum types.
template <typename E, typename Property> void setEnum(Property& property, int value)
{
    property.set(static_cast<E>(value));
}

// The signal is passed as a member pointer; a Qt signal is an ordinary member function, so calling
// it through the pointer emits it. The arguments go out as minimum, maximum, default.
template <typename Property>
void emitLimits(ColorCorrection* controller, Property& property,
                void (ColorCorrection::*signal)(float, float, float))
{
    (controller->*signal)(float(property.min()), float(property.max()), float(property.getDefault()));
}

// Same as emitLimits for signals that carry integers; enum properties have their bounds and
// default converted to int on the way.
template <typename Property>
void emitIntLimits(ColorCorrection* controller, Property& property,
                   void (ColorCorrection::*signal)(int, int, int))
{
    (controller->*signal)(int(property.min()), int(property.max()), int(property.getDefault()));
}

} // namespace

// The result points into the look and is valid only as long as the look lives. A type outside the
// four curves gives null, which callers with an unchecked type have to test.
ClipLookProperty::CurveProperty* curveOf(ClipLookSettings& look, int type)
{
    switch (type) {
    case ClipLookTypes::CurveLuma:
        return &look.LumaCurve();
    case ClipLookTypes::CurveRed:
        return &look.RedCurve();
    case ClipLookTypes::CurveGreen:
        return &look.GreenCurve();
    case ClipLookTypes::CurveBlue:
        return &look.BlueCurve();
    default:
        return nullptr;
    }
}

// Scope guard for a batch: the constructor opens it and the destructor closes it, so an early
// return or an exception cannot leave the controller silenced. The controller must be non-null and
// outlive the guard.
BatchUpdate::BatchUpdate(ColorCorrection* controller) : m_controller(controller)
{
    m_controller->beginBatchUpdate();
}

BatchUpdate::~BatchUpdate()
{
    m_controller->endBatchUpdate();
}

ColorCorrection::ColorCorrection(QObject* parent) : QObject(parent)
{
    // A placeholder look stands in until a clip arrives, so the live-edit slots have an object to
    // write to from the start.
    m_currentLook = boost::make_shared<DummyClipLookSettings>();

    m_surfaceEditTimer.setSingleShot(true);
    m_surfaceEditTimer.stop();
    connect(&m_surfaceEditTimer, SIGNAL(timeout()), this, SLOT(plxActionEventFinished()));

    // First connections of the three signals, so the clip hears of a change before any viewer redraws.
    connect(this, SIGNAL(colorCorrectionChanged()), this, SLOT(preprocessColorCorrectionChanged()));
    // This slot and the next keep m_editDepth, so an edit signal emitted by this class or relayed
    // from a tool is counted in the same way.
    connect(this, SIGNAL(colorCorrectionStarted()), this, SLOT(preprocessColorCorrectionStarted()));
    connect(this, SIGNAL(colorCorrectionFinished()), this, SLOT(preprocessColorCorrectionFinished()));

    TovaSettings settings;
    // A negative setting becomes 0, which announceChange reads as no limit.
    m_maxUpdatesPerSecond = std::max(0, settings.value(QLatin1String(MaxUpdatesPerSecondKey), 0).toInt());
    // The interval is set even without a limit, since emitColorCorrectionChanged starts this timer
    // in either case.
    m_throttleTimer.setInterval(throttleIntervalFor(m_maxUpdatesPerSecond));
    m_throttleTimer.setSingleShot(true);
    connect(&m_throttleTimer, SIGNAL(timeout()), this, SLOT(onColorCorrectionChangedThrottleTimeout()));
    m_standAloneColorVersion = settings.value(QLatin1String(LoadClipAsColorVersionKey), 2).toInt();
}

ColorCorrection::~ColorCorrection() = default;

// Wires the tool widgets to this controller. Qt does not merge repeated connections, so a second
// call with the same objects would run each slot twice per signal.
void ColorCorrection::connectTo(QObject* colorCorrectionResets, QObject* noiseReduction,
                                QObject* liftGammaGainResets, QObject* curveResets, QObject* curveTool,
                                QObject* stereoTool, QObject* cdlResets)
{
    // A null sender is skipped, so a tool that does not exist needs no special case below. The
    // member string may name a slot or a signal; with a signal, the tool's signal is simply passed
    // on.
    auto const relay = [this](QObject* sender, char const* signal, char const* member) {
        if (sender)
            connect(sender, signal, this, member);
    };
    relay(colorCorrectionResets, SIGNAL(resetColorCorrectionToolToMeta()),
          SLOT(resetColorCorrectionToolToMeta()));
    relay(colorCorrectionResets, SIGNAL(resetColorCorrectionToolToDefault()),
          SLOT(resetColorCorrectionToolToDefault()));
    relay(liftGammaGainResets, SIGNAL(resetLiftGammaGainToMeta()), SLOT(resetLiftGammaGainToMeta()));
    relay(liftGammaGainResets, SIGNAL(resetLiftGammaGainToDefault()), SLOT(resetLiftGammaGainToDefault()));
    relay(cdlResets, SIGNAL(resetCdlToMeta()), SLOT(resetCdlToMeta()));
    relay(cdlResets, SIGNAL(resetCdlToDefault()), SLOT(resetCdlToDefault()));
    relay(curveTool, SIGNAL(curveChanged(ClipLookTypes::CurveType, QVector<QPointF>)),
          SLOT(curveChanged(ClipLookTypes::CurveType, QVector<QPointF>)));
    relay(curveTool,
          SIGNAL(curveDelta(QString, ClipLookTypes::CurveType, QVector<QPointF>, QVector<QPointF>)),
          SLOT(onCurveDelta(QString, ClipLookTypes::CurveType, QVector<QPointF>, QVector<QPointF>)));
    relay(curveTool,
          SIGNAL(curveFamilyDelta(QString, ClipLookTypes::CurveFamily, ClipLookTypes::CurveFamily)),
          SLOT(onCurveFamilyDelta(QString, ClipLookTypes::CurveFamily, ClipLookTypes::CurveFamily)));
    // Signal to signal: the curve tool's editing brackets become the controller's own, and so they
    // raise and lower m_editDepth through the preprocess slots.
    relay(curveTool, SIGNAL(editingStarted()), SIGNAL(colorCorrectionStarted()));
    relay(curveTool, SIGNAL(editingFinished()), SIGNAL(colorCorrectionFinished()));
    relay(curveResets, SIGNAL(resetCurveToMeta()), SLOT(resetCurveToMeta()));
    relay(curveResets, SIGNAL(resetCurveToDefault()), SLOT(resetCurveToDefault()));
    relay(noiseReduction, SIGNAL(resetImageNoiseReductionToMeta()), SLOT(resetImageNoiseReductionToMeta()));
    relay(noiseReduction, SIGNAL(resetImageNoiseReductionToDefault()),
          SLOT(resetImageNoiseReductionToDefault()));
    relay(noiseReduction, SIGNAL(resetChromaNoiseReductionToMeta()), SLOT(resetChromaNoiseReductionToMeta()));
    relay(noiseReduction, SIGNAL(resetChromaNoiseReductionToDefault()),
          SLOT(resetChromaNoiseReductionToDefault()));
    relay(noiseReduction, SIGNAL(resetFlashingPixelAdjustmentToMeta()),
          SLOT(resetFlashingPixelAdjustmentToMeta()));
    relay(noiseReduction, SIGNAL(resetFlashingPixelAdjustmentToDefault()),
          SLOT(resetFlashingPixelAdjustmentToDefault()));
    // These names have to exist both as signals of the curve tool and as slots here, with the same
    // CurveType argument. Names are resolved at run time, so a misspelt one gives a Qt warning and
    // a dead connection, not a compile error.
    static char const* const RegionResets[] = {
        "resetHighlightsOutputToMeta", "resetLightsOutputToMeta",  "resetMidtonesOutputToMeta",
        "resetDarksOutputToMeta",      "resetShadowsOutputToMeta", "resetHighlightsInputToMeta",
        "resetLightsInputToMeta",      "resetMidtonesInputToMeta", "resetDarksInputToMeta",
        "resetShadowsInputToMeta",     "resetHighlightsToMeta",    "resetLightsToMeta",
        "resetMidtonesToMeta",         "resetDarksToMeta",         "resetShadowsToMeta",
        "resetHighlightsToDefault",    "resetLightsToDefault",     "resetMidtonesToDefault",
        "resetDarksToDefault",         "resetShadowsToDefault"};
    for (char const* name : RegionResets) {
        QByteArray const signature = QByteArray(name) + "(ClipLookTypes::CurveType)";
        // SIGNAL() and SLOT() put "2" and "1" before the signature, and here that is done by hand
        // because the names come from a table. For example "resetDarksToMeta" becomes
        // "2resetDarksToMeta(ClipLookTypes::CurveType)" for the sender and the same with "1" for
        // the receiver.
        relay(curveTool, QByteArray("2" + signature).constData(), QByteArray("1" + signature).constData());
    }
    if (stereoTool) {
        relay(stereoTool, SIGNAL(colorMatchPickingStarted()), SIGNAL(colorCorrectionStarted()));
        // Connected before the finish on the same sender signal, and Qt calls in connection order.
        // The change therefore goes out while the edit is still open, and the clip is told once,
        // by the finish.
        relay(stereoTool, SIGNAL(colorMatchPickingFinished()), SIGNAL(colorCorrectionChanged()));
        relay(stereoTool, SIGNAL(colorMatchPickingFinished()), SIGNAL(colorCorrectionFinished()));
        relay(stereoTool, SIGNAL(editingStarted()), SIGNAL(colorCorrectionStarted()));
        relay(stereoTool, SIGNAL(editingFinished()), SIGNAL(colorCorrectionFinished()));
        // Convergence goes through changed(), so batches and the throttle apply to it, whereas the
        // picking signal above is passed straight to colorCorrectionChanged.
        relay(stereoTool, SIGNAL(convergenceChanged()), SLOT(changed()));
    }
    if (curveTool) {
        // The opposite direction: curve values from a newly shown look travel to the tool. The
        // overloads differ only in their arguments, so each needs its own connection.
        connect(this, SIGNAL(setCurve(const float*)), curveTool, SLOT(setCurve(const float*)));
        connect(this, SIGNAL(setCurve(ClipLookTypes::CurveType, const float*)), curveTool,
                SLOT(setCurve(ClipLookTypes::CurveType, const float*)));
        connect(this, SIGNAL(setCurve(ClipLookTypes::CurveType, QVector<QPointF>)), curveTool,
                SLOT(setCurve(ClipLookTypes::CurveType, QVector<QPointF>)));
    }
}

// ---- Change notification and batches ----

void ColorCorrection::changed()
{
    // Inside a batch the call is dropped and not remembered; endBatchUpdate announces one change
    // for the whole batch.
    if (m_batchDepth != 0)
        return;
    announceChange();
}

// The point where batches and single changes meet: without a limit the signal goes out at once,
// otherwise the throttle decides.
void ColorCorrection::announceChange()
{
    if (m_maxUpdatesPerSecond == 0) {
        emit colorCorrectionChanged();
        return;
    }
    colorCorrectionChangedThrottle();
}

// Sends the first change at once and gathers the later ones until the timer ends. With a limit of
// 10 the interval is 100 ms: changes at 0, 30 and 60 ms give a signal at 0 and one more at 100,
// which carries the last state because receivers read the look itself.
void ColorCorrection::colorCorrectionChangedThrottle()
{
    if (m_throttleTimer.isActive()) {
        m_changePending = true;
        return;
    }
    m_throttleTimer.start();
    emit colorCorrectionChanged();
}

// Forced path: it ignores both the batch depth and a running interval. Restarting the timer makes
// the next throttled change wait a full interval, and a change already pending goes out when that
// interval ends.
void ColorCorrection::emitColorCorrectionChanged()
{
    m_throttleTimer.start();
    emit colorCorrectionChanged();
}

void ColorCorrection::onColorCorrectionChangedThrottleTimeout()
{
    // Nothing came in during the interval, so the timer stays stopped and the next change is sent
    // without delay.
    if (!m_changePending)
        return;
    m_changePending = false;
    // Restarted before the signal, so that a change made by a receiver during the emit is held
    // back like any other.
    m_throttleTimer.start();
    emit colorCorrectionChanged();
}

void ColorCorrection::beginBatchUpdate()
{
    // Only the outermost begin opens an edit; nested batches just raise the depth and become part
    // of it. Each begin needs its own end.
    if (m_batchDepth == 0) {
        emit colorCorrectionStarted();
        batchStarted();
    }
    ++m_batchDepth;
}

void ColorCorrection::endBatchUpdate()
{
    // An end without its begin would leave the depth negative and silence every later change.
    if (m_batchDepth == 0)
        return;
    if (--m_batchDepth == 0) {
        // The depth is already 0 here, so the change gets through. It is sent even when nothing
        // was written during the batch, and it comes before the finish so that receivers see the
        // usual order of start, change, finish. With a throttle running, the change may instead
        // follow when the timer ends.
        announceChange();
        emit colorCorrectionFinished();
        batchFinished();
    }
}

// An empty batch: changed() is swallowed because the depth is 1, and the guard's destructor then
// sends the change and the finish. Receivers thus see one complete edit. Called inside another
// batch, it adds no signals of its own.
void ColorCorrection::performBatchUpdate()
{
    BatchUpdate const batch(this);
    changed();
}

void ColorCorrection::preprocessColorCorrectionStarted()
{
    // Edits can nest, for instance a batch within a curve drag, so they are counted. The clip is
    // remembered because the shown clip may change before the edit ends.
    ++m_editDepth;
    m_editClip = m_currentClip;
}

void ColorCorrection::preprocessColorCorrectionChanged()
{
    Clipptr_t const clip = m_currentClip ? m_currentClip : m_editClip;
    // While an edit is open the clip is not told, so a drag with many changes costs it one call at
    // the end. Viewers connected to the signal still hear of each change sent.
    if (clip && m_editDepth == 0)
        clip->colorCorrectionChanged();
}

void ColorCorrection::preprocessColorCorrectionFinished()
{
    // Kept at 0 or above, because a finish without a start would otherwise leave the depth
    // negative and the next edit would be taken as closed while still running.
    m_editDepth = std::max(0, m_editDepth - 1);
    // The clip the edit was made on, which another clip shown since its start does not replace.
    Clipptr_t const clip = m_editClip ? m_editClip : m_currentClip;
    if (clip && m_editDepth == 0)
        clip->colorCorrectionChanged();
    // Dropped with the last open edit, so the controller does not keep a clip alive that is no
    // longer shown.
    if (m_editDepth == 0)
        m_editClip.reset();
}

// Gives the value the look would actually keep, limited to the range its render can show. It is a
// function of its own so that a caller can learn the result without writing it.
float ColorCorrection::heldValue(ClipLookSettings const& look, ClipLookSettings::FloatProperty const& property,
                                 float value)
{
    auto const [minimum, maximum] = look.renderedRange(property);
    // Written as a negation so that it also catches NaN bounds, for which each comparison is
    // false. std::clamp needs an ordered range; without one the value passes unchanged.
    if (!(minimum <= maximum))
        return value;
    return std::clamp(value, minimum, maximum);
}

// Closes what is still running on the old clip. It must run before m_currentClip and m_currentLook
// are replaced, since the receivers of shownClipLeaving write through them.
void ColorCorrection::leaveClip(Clipptr_t const& next)
{
    if (!m_currentClip)
        return;
    // Steps the controls hold back (a wheel's, a nudged field's) are made now, on the clip they changed.
    emit shownClipLeaving();
    // A control-surface burst ends with the clip it turned: the next turn opens an edit of the next clip.
    if (m_surfaceEditActive)
        plxActionEventFinished();
    // What an edit still open did to this clip reaches it now; the rest of the edit belongs to the next.
    if (m_editDepth > 0) {
        // Called directly, because preprocessColorCorrectionChanged would stay silent while the
        // edit is open.
        m_currentClip->colorCorrectionChanged();
        // The finish that comes later then reaches the next clip. With no next clip, both
        // candidates in preprocessColorCorrectionFinished are null and nobody is told.
        m_editClip = next;
    }
}

void ColorCorrection::onEffectsChanged()
{
    // Goes straight to the clip, outside the batch depth, the edit depth and the throttle.
    if (m_currentClip)
        m_currentClip->effectsChanged();
}

// ---- Current clip and look ----

void ColorCorrection::setColorCorrection(ClipLookSettingsPtr const& look)
{
    // Sends the look's values to the controls and writes nothing into the look. currentLookChanged
    // goes first, and also for a null look, so that receivers can let go of the old one before the
    // values arrive.
    emit currentLookChanged(look);
    if (!look)
        return;
    ClipLookSettings& l = *look;
    emit setSaturation(l.Saturation().get());
    emit setRedGain(l.GainRed().get());
    emit setGreenGain(l.GainGreen().get());
    emit setBlueGain(l.GainBlue().get());
    emit setBrightness(l.Brightness().get());
    emit setContrast(l.Contrast().get());
    emit setHLQ(l.HLQ().get());
    emit setQuarn(l.Quarn().get());
    emit setShadow(l.Shadow().get());
    emit setExposure(l.ExposureCompensation().get());
    emit setExposureAdjust(l.ExposureAdjust().get());
    emit setISO(float(l.ISO().get()));
    emit setKelvin(l.Kelvin().get());
    emit setTint(l.Tint().get());
    // Relies on the four curve types being consecutive values from CurveLuma to CurveBlue. A value
    // in between that curveOf does not know would give a null pointer here.
    for (int type = ClipLookTypes::CurveLuma; type <= ClipLookTypes::CurveBlue; ++type)
        emit setCurve(ClipLookTypes::CurveType(type), curveOf(l, type)->get());
    emit setGammaSpace(int(l.GammaCurve().get()));
    emit setColorSpace(int(l.ColorSpace().get()));
    emit setSharpness(float(l.OLPFCompensation().get()));
    emit setDenoise(float(l.Denoise().get()));
    emit setDetail(float(l.Detail().get()));
    emit setBEB(l.BEB().get());
    emit setQlm2Advanced(l.Qlm2Advanced().get());
    emit setLiftRed(l.LiftRed().get());
    emit setLiftGreen(l.LiftGreen().get());
    emit setLiftBlue(l.LiftBlue().get());
    emit setGammaRed(l.GammaRed().get());
    emit setGammaGreen(l.GammaGreen().get());
    emit setGammaBlue(l.GammaBlue().get());
    emit setLGGainRed(l.LGGainRed().get());
    emit setLGGainGreen(l.LGGainGreen().get());
    emit setLGGainBlue(l.LGGainBlue().get());
    emit setBlendliteEnabled(l.Blendlite().get());
    emit setHighlightRollOff(int(l.RollOff().get()));
    emit setToneMap(int(l.OutputToneMap().get()));
    // The same BEB value as sent by setBEB above: the two controls share one property, so both
    // have to be updated together.
    emit setChromaNoiseReduction(l.BEB().get());
    emit setFlashingPixelAdjustment(int(l.FlashingPixelAdjustment().get()));
    emit setPowerRed(l.PowerRed().get());
    emit setPowerGreen(l.PowerGreen().get());
    emit setPowerBlue(l.PowerBlue().get());
    emit setSlopeRed(l.SlopeRed().get());
    emit setSlopeGreen(l.SlopeGreen().get());
    emit setSlopeBlue(l.SlopeBlue().get());
    emit setOffsetRed(l.OffsetRed().get());
    emit setOffsetGreen(l.OffsetGreen().get());
    emit setOffsetBlue(l.OffsetBlue().get());
    emit setCdlSaturation(l.SaturationCDL().get());
    emit setCreativeLut(l.CreativeLutPath().get());
    // An empty path may mean that no LUT was chosen or that one was named but could not be read.
    // In the second case the controls are told the path, so that they can show which file it was.
    if (l.CreativeLutPath().get().isEmpty()) {
        // The look's own unread LUT first: the clip's names the one it last asked for, for any look.
        QString unread;
        if (auto const own = boost::dynamic_pointer_cast<K7QClipLookSettings>(look))
            unread = own->unreadCreativeLut().path;
        if (auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(m_currentClip))
            if (unread.isEmpty())
                unread = raw->unreadableCreativeLut();
        if (!unread.isEmpty())
            emit creativeLutUnreadable(unread);
    }
    emit setEnableCreativeLut(l.EnableCreativeLUT().get());
    emit setCdlEnabled(l.CdlEnabled().get());
}

void ColorCorrection::updateColorCorrection(Clipptr_t const& clip)
{
    // The queued call from onClipChanged can arrive after the clip has gone, when the weak pointer
    // yields null, or after another clip was shown. Both end here, so a late read cannot replace
    // the look on display.
    if (!clip || clip != m_currentClip)
        return;
    // The look is fetched again because reading the sidecar may have given the clip another look
    // object.
    m_currentLook = clip->getLookSettings();
    setColorCorrection(m_currentLook);
    changed();
    applyHeldSurfaceActions();
}

void ColorCorrection::onMonitorTransformSettingsChanged(OutputTransformSettings const*)
{
    // Only a mark; the next onClipChanged acts on it and clears it.
    m_monitorTransformChanged = true;
}

void ColorCorrection::onClipChanged(Clipptr_t const& clip)
{
    // Done before the looks are compared below, and its result alone is enough to force a reload
    // for an unchanged clip.
    bool const versionChanged = updateStandAloneClipsColorVersion(clip);
    bool const qlm2 = isQLM2Clip(clip);
    bool const monitorChanged = m_monitorTransformChanged;
    // Cleared before the early return, so a monitor change counts for one call only, whichever
    // clip that call brings.
    m_monitorTransformChanged = false;

    bool needsReload = true;
    if (clip == m_currentClip) {
        // For the clip already shown, the look objects are compared by pointer, not by value:
        // edits within the same look do not cause a reload, a replaced look does.
        needsReload = versionChanged || (clip && clip->getLookSettings() != m_currentLook);
        // Without a reload, only a QLM2 clip after a monitor transform change goes on, and then
        // the controls are sent their values again.
        if (!needsReload && !(qlm2 && monitorChanged))
            return;
    }
    if (clip != m_currentClip) {
        // Has to precede the assignment to m_currentClip, as leaveClip closes the edit on the clip
        // still held there.
        leaveClip(clip);
        // The old clip's signal is cut first; otherwise its sidecar read would keep calling into
        // this controller after the switch.
        m_currentClipSidecarRead.disconnect();
        if (clip) {
            // The lambda is stored in the clip's own signal, so a shared pointer in it would make
            // the clip hold itself and never be freed.
            boost::weak_ptr<TOVA::Clip> const read = clip;
            m_currentClipSidecarRead = clip->vmkLoadFinished.connect([this, read] {
                // Queued, so the update runs in this object's event loop even if the clip reports
                // from another thread. With this as context object, Qt drops the call when the
                // controller is destroyed first.
                QMetaObject::invokeMethod(
                    this, [this, read] { updateColorCorrection(read.lock()); }, Qt::QueuedConnection);
            });
        }
    }
    m_currentClip = clip;
    if (clip) {
        m_currentLook = clip->getLookSettings();
        // Taken only on a reload, so the second pass for a monitor change keeps the LUT path noted
        // when the clip was loaded.
        if (needsReload)
            m_clipCreativeLut = QString::fromStdString(clip->getCreativeLut());
        // Replaced before the dereference below and before the live-edit slots can meet a null
        // look.
        if (!m_currentLook)
            m_currentLook = boost::make_shared<DummyClipLookSettings>();
        // Controls are enabled or disabled before their values arrive. With no clip this is
        // skipped, and they keep their last state.
        emitAvailability(*m_currentLook);
    } else {
        m_currentLook = boost::make_shared<DummyClipLookSettings>();
    }
    setColorCorrection(m_currentLook);
    // Last, so that held surface actions land on the new look and not on the one being left.
    applyHeldSurfaceActions();
}

void ColorCorrection::emitAvailability(ClipLookSettings& look)
{
    // The shared white balance control needs both properties; a look with Kelvin but no Tint still
    // gets its Kelvin control from the next line.
    emit setWhiteBalanceEnabled(look.Kelvin().isSupported() && look.Tint().isSupported());
    emit setKelvinEnabled(look.Kelvin().isSupported());
    emit setTintEnabled(look.Tint().isSupported());
    emit setSaturationEnabled(look.Saturation().isSupported());
    emit setHLQEnabled(look.HLQ().isSupported());
    emit setSharpnessEnabled(look.OLPFCompensation().isSupported());
    emit setDenoiseEnabled(look.Denoise().isSupported());
    emit setDetailEnabled(look.Detail().isSupported());
    emit setBEBEnabled(look.BEB().isSupported());
    // Follows BEB, the property that setChromaNoiseReduction writes.
    emit setChromaNoiseReductionEnabled(look.BEB().isSupported());
    emit setFlashingPixelAdjustmentEnabled(look.FlashingPixelAdjustment().isSupported());
    emit setColorSpaceEnabled(look.ColorSpace().isSupported());
}

void ColorCorrection::limitsChanged()
{
    // The limits come from a temporary look made without a clip, so they do not depend on the clip
    // shown. Colour space and gamma are enums without a range, and for them the default is sent as
    // the value.
    K7QClipLookSettings look(nullptr);
    emitLimits(this, look.Saturation(), &ColorCorrection::setSaturationLimits);
    emit setColorSpace(int(look.ColorSpace().getDefault()));
    emit setGammaSpace(int(look.GammaCurve().getDefault()));
    // Red stands for all three channels here, and likewise for lift, gamma, LGGain, slope, offset
    // and power below. Separate limits per channel would need separate signals.
    emitLimits(this, look.GainRed(), &ColorCorrection::setGainsLimits);
    emitLimits(this, look.Brightness(), &ColorCorrection::setBrightnessLimits);
    emitLimits(this, look.Contrast(), &ColorCorrection::setContrastLimits);
    emitLimits(this, look.HLQ(), &ColorCorrection::setHLQLimits);
    emitLimits(this, look.Quarn(), &ColorCorrection::setQuarnLimits);
    emitLimits(this, look.Shadow(), &ColorCorrection::setShadowLimits);
    emitLimits(this, look.ExposureCompensation(), &ColorCorrection::setExposureLimits);
    emitLimits(this, look.ExposureAdjust(), &ColorCorrection::setExposureAdjustLimits);
    // A negative count is raised to 0 first, since converted to size_t it would become a huge
    // number and receivers would run past the list.
    emit setISOLimits(look.ISO().getList(), size_t(std::max(0, look.ISO().getListCount())),
                      look.ISO().getDefault());
    emitLimits(this, look.Kelvin(), &ColorCorrection::setKelvinLimits);
    emitLimits(this, look.Tint(), &ColorCorrection::setTintLimits);
    emitIntLimits(this, look.OLPFCompensation(), &ColorCorrection::setSharpnessLimits);
    emitIntLimits(this, look.Denoise(), &ColorCorrection::setDenoiseLimits);
    emitIntLimits(this, look.Detail(), &ColorCorrection::setDetailLimits);
    emitLimits(this, look.LiftRed(), &ColorCorrection::setLiftLimits);
    emitLimits(this, look.GammaRed(), &ColorCorrection::setGammaLimits);
    emitLimits(this, look.LGGainRed(), &ColorCorrection::setLGGainLimits);
    emitLimits(this, look.SlopeRed(), &ColorCorrection::setSlopeLimits);
    emitLimits(this, look.OffsetRed(), &ColorCorrection::setOffsetLimits);
    emitLimits(this, look.PowerRed(), &ColorCorrection::setPowerLimits);
    emitLimits(this, look.SaturationCDL(), &ColorCorrection::setCdlSaturationLimits);
    // Reports what the temporary look supports, not the current one; onClipChanged sends the state
    // again for a clip it loads.
    emitAvailability(look);
}

// ---- Look setters ----

void ColorCorrection::setSaturation(ClipLookSettingsPtr look, float value)
{
    // This and the float setters below write to whichever look is passed, which need not be the
    // one shown. A null look or NaN is ignored, and no change is announced.
    setFloat(look, &ClipLookSettings::Saturation, value);
}
void ColorCorrection::setBrightness(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::Brightness, value);
}
void ColorCorrection::setContrast(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::Contrast, value);
}
void ColorCorrection::setExposure(ClipLookSettingsPtr look, float value)
{
    // Exposure means ExposureCompensation here; ExposureAdjust is a separate property with its own
    // setter.
    setFloat(look, &ClipLookSettings::ExposureCompensation, value);
}
void ColorCorrection::setHlq(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::HLQ, value);
}
void ColorCorrection::setQuarn(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::Quarn, value);
}
void ColorCorrection::setShadow(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::Shadow, value);
}
void ColorCorrection::setRedGain(ClipLookSettingsPtr look, float value)
{
    // The plain gains and the LGGain values further down are different properties, so the two sets
    // of setters cannot stand in for each other.
    setFloat(look, &ClipLookSettings::GainRed, value);
}
void ColorCorrection::setGreenGain(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::GainGreen, value);
}
void ColorCorrection::setBlueGain(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::GainBlue, value);
}
void ColorCorrection::setKelvin(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::Kelvin, value);
}
void ColorCorrection::setTint(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::Tint, value);
}
void ColorCorrection::setCdlSaturation(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::SaturationCDL, value);
}
void ColorCorrection::setExposureAdjust(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::ExposureAdjust, value);
}
void ColorCorrection::setLiftRed(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::LiftRed, value);
}
void ColorCorrection::setLiftGreen(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::LiftGreen, value);
}
void ColorCorrection::setLiftBlue(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::LiftBlue, value);
}
void ColorCorrection::setGammaRed(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::GammaRed, value);
}
void ColorCorrection::setGammaGreen(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::GammaGreen, value);
}
void ColorCorrection::setGammaBlue(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::GammaBlue, value);
}
void ColorCorrection::setLGGainRed(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::LGGainRed, value);
}
void ColorCorrection::setLGGainGreen(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::LGGainGreen, value);
}
void ColorCorrection::setLGGainBlue(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::LGGainBlue, value);
}
void ColorCorrection::setOffsetRed(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::OffsetRed, value);
}
void ColorCorrection::setOffsetGreen(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::OffsetGreen, value);
}
void ColorCorrection::setOffsetBlue(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::OffsetBlue, value);
}
void ColorCorrection::setSlopeRed(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::SlopeRed, value);
}
void ColorCorrection::setSlopeGreen(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::SlopeGreen, value);
}
void ColorCorrection::setSlopeBlue(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::SlopeBlue, value);
}
void ColorCorrection::setPowerRed(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::PowerRed, value);
}
void ColorCorrection::setPowerGreen(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::PowerGreen, value);
}
void ColorCorrection::setPowerBlue(ClipLookSettingsPtr look, float value)
{
    setFloat(look, &ClipLookSettings::PowerBlue, value);
}

// Each channel is checked and clamped for itself: with NaN for green, red and blue are still
// written and green keeps its old value.
void ColorCorrection::writeRgb(ClipLookSettingsPtr const& look, FloatAccessor red, FloatAccessor green,
                               FloatAccessor blue, float r, float g, float b)
{
    setFloat(look, red, r);
    setFloat(look, green, g);
    setFloat(look, blue, b);
}

void ColorCorrection::setLiftRgb(ClipLookSettingsPtr look, float red, float green, float blue)
{
    writeRgb(look, &ClipLookSettings::LiftRed, &ClipLookSettings::LiftGreen, &ClipLookSettings::LiftBlue, red,
             green, blue);
}

void ColorCorrection::setGammaRgb(ClipLookSettingsPtr look, float red, float green, float blue)
{
    writeRgb(look, &ClipLookSettings::GammaRed, &ClipLookSettings::GammaGreen, &ClipLookSettings::GammaBlue,
             red, green, blue);
}

void ColorCorrection::setLGGainRgb(ClipLookSettingsPtr look, float red, float green, float blue)
{
    writeRgb(look, &ClipLookSettings::LGGainRed, &ClipLookSettings::LGGainGreen,
             &ClipLookSettings::LGGainBlue, red, green, blue);
}

void ColorCorrection::setOffsetRgb(ClipLookSettingsPtr look, float red, float green, float blue)
{
    writeRgb(look, &ClipLookSettings::OffsetRed, &ClipLookSettings::OffsetGreen,
             &ClipLookSettings::OffsetBlue, red, green, blue);
}

void ColorCorrection::setSlopeRgb(ClipLookSettingsPtr look, float red, float green, float blue)
{
    writeRgb(look, &ClipLookSettings::SlopeRed, &ClipLookSettings::SlopeGreen, &ClipLookSettings::SlopeBlue,
             red, green, blue);
}

void ColorCorrection::setPowerRgb(ClipLookSettingsPtr look, float red, float green, float blue)
{
    writeRgb(look, &ClipLookSettings::PowerRed, &ClipLookSettings::PowerGreen, &ClipLookSettings::PowerBlue,
             red, green, blue);
}

// The control delivers a float and the cast cuts off the fraction, so 2.9 selects the value 2.
// Denoise and detail below work in the same way.
void ColorCorrection::setSharpness(ClipLookSettingsPtr look, float value)
{
    if (look)
        setEnum<ClipLookTypes::OLPFCompensationType>(look->OLPFCompensation(), int(value));
}

void ColorCorrection::setDenoise(ClipLookSettingsPtr look, float value)
{
    if (look)
        setEnum<ClipLookTypes::DenoiseType>(look->Denoise(), int(value));
}

void ColorCorrection::setDetail(ClipLookSettingsPtr look, float value)
{
    if (look)
        setEnum<ClipLookTypes::DetailType>(look->Detail(), int(value));
}

void ColorCorrection::setIso(ClipLookSettingsPtr look, float value)
{
    // A look without an ISO list is left alone. Negative numbers, 0 and NaN all become 0, because
    // converting a negative float to an unsigned type is undefined; 400.7 becomes 400.
    if (look && look->ISO().getList())
        look->ISO().set(value > 0.0f ? static_cast<unsigned long>(value) : 0ul);
}

void ColorCorrection::setBEB(ClipLookSettingsPtr look, bool value)
{
    if (look)
        look->BEB().set(value);
}

void ColorCorrection::setChromaNoiseReduction(ClipLookSettingsPtr look, bool value)
{
    // The look has no chroma-noise property of its own.
    setBEB(look, value);
}

void ColorCorrection::setQlm2Advanced(ClipLookSettingsPtr look, bool value)
{
    if (look)
        look->Qlm2Advanced().set(value);
}

void ColorCorrection::setCdlEnabled(ClipLookSettingsPtr look, bool value)
{
    if (look)
        look->CdlEnabled().set(value);
}

void ColorCorrection::setGammaSpace(ClipLookSettingsPtr look, int value)
{
    if (!look)
        return;
    // Selecting the value 6 also puts the three PDLog values back to their defaults, so earlier
    // settings of them are lost, even if 6 was already selected. Other values leave them as they
    // are.
    if (value == ClipLookTypes::GammaCurveType(6)) {
        look->PDLogBlackPoint().setToDefault();
        look->PDLogWhitePoint().setToDefault();
        look->PDLogGamma().setToDefault();
    }
    setEnum<ClipLookTypes::GammaCurveType>(look->GammaCurve(), value);
}

void ColorCorrection::setColorSpace(ClipLookSettingsPtr look, int value)
{
    if (look)
        setEnum<ClipLookTypes::ColorSpaceType>(look->ColorSpace(), value);
}

void ColorCorrection::setHighlightRollOff(ClipLookSettingsPtr look, int value)
{
    if (look)
        setEnum<ClipLookTypes::RollOffType>(look->RollOff(), value);
}

void ColorCorrection::setToneMap(ClipLookSettingsPtr look, int value)
{
    if (look)
        setEnum<ClipLookTypes::ToneMapType>(look->OutputToneMap(), value);
}

void ColorCorrection::setFlashingPixelAdjustment(ClipLookSettingsPtr look, int value)
{
    if (look)
        setEnum<ClipLookTypes::FlashingPixelAdjustmentType>(look->FlashingPixelAdjustment(), value);
}

void ColorCorrection::setCurve(ClipLookSettingsPtr look, ClipLookTypes::CurveType type,
                               QVector<QPointF> points)
{
    // Covers a null look and an unknown curve type in one test, so that nothing is written in
    // either case.
    ClipLookProperty::CurveProperty* const curve = look ? curveOf(*look, type) : nullptr;
    if (!curve)
        return;
    // Points not given keep their current values.
    float values[ClipLookTypes::CurveValueCount];
    // set() takes the whole array, so the current values are read first to fill the places of
    // points that were not given.
    curve->get(values);
    // Two floats make one point, hence the half. Surplus points are ignored, which keeps the
    // writes inside the array.
    int const count = std::min(int(points.size()), ClipLookTypes::CurveValueCount / 2);
    for (int i = 0; i < count; ++i) {
        // Points lie flat as x, y, x, y: point 1 goes to places 2 and 3. With two points given,
        // places 0 to 3 are replaced and the rest stays.
        values[2 * i] = float(points[i].x());
        values[2 * i + 1] = float(points[i].y());
    }
    curve->set(values);
}

void ColorCorrection::setEnableCreativeLut(ClipLookSettingsPtr look, bool enabled)
{
    if (look)
        look->EnableCreativeLUT().set(enabled);
}

// ---- Live edits ----

void ColorCorrection::writeLive(FloatAccessor accessor, float value)
{
    // The look is written before the change is announced, because receivers read the look when the
    // signal comes. The announcement follows even when setFloat refused the value, so a NaN still
    // causes a redraw.
    setFloat(m_currentLook, accessor, value);
    changed();
}

void ColorCorrection::saturationChanged(float value)
{
    // The slots from here on are for controls acting on the shown clip: they write to
    // m_currentLook and announce the change, where the setters above only write.
    writeLive(&ClipLookSettings::Saturation, value);
}
void ColorCorrection::brightnessChanged(float value)
{
    writeLive(&ClipLookSettings::Brightness, value);
}
void ColorCorrection::contrastChanged(float value)
{
    writeLive(&ClipLookSettings::Contrast, value);
}
void ColorCorrection::exposureChanged(float value)
{
    writeLive(&ClipLookSettings::ExposureCompensation, value);
}
void ColorCorrection::hlqChanged(float value)
{
    writeLive(&ClipLookSettings::HLQ, value);
}
void ColorCorrection::quarnChanged(float value)
{
    writeLive(&ClipLookSettings::Quarn, value);
}
void ColorCorrection::shadowChanged(float value)
{
    writeLive(&ClipLookSettings::Shadow, value);
}
void ColorCorrection::redGainChanged(float value)
{
    // Red, green and blue gain write the plain Gain properties; gainRedChanged and its neighbours
    // below write LGGain, despite the similar names.
    writeLive(&ClipLookSettings::GainRed, value);
}
void ColorCorrection::greenGainChanged(float value)
{
    writeLive(&ClipLookSettings::GainGreen, value);
}
void ColorCorrection::blueGainChanged(float value)
{
    writeLive(&ClipLookSettings::GainBlue, value);
}
void ColorCorrection::kelvinChanged(float value)
{
    writeLive(&ClipLookSettings::Kelvin, value);
}
void ColorCorrection::tintChanged(float value)
{
    writeLive(&ClipLookSettings::Tint, value);
}
void ColorCorrection::cdlSaturationChanged(float value)
{
    writeLive(&ClipLookSettings::SaturationCDL, value);
}
void ColorCorrection::exposureAdjustChanged(float value)
{
    writeLive(&ClipLookSettings::ExposureAdjust, value);
}
void ColorCorrection::liftRedChanged(float value)
{
    writeLive(&ClipLookSettings::LiftRed, value);
}
void ColorCorrection::liftGreenChanged(float value)
{
    writeLive(&ClipLookSettings::LiftGreen, value);
}
void ColorCorrection::liftBlueChanged(float value)
{
    writeLive(&ClipLookSettings::LiftBlue, value);
}
void ColorCorrection::gammaRedChanged(float value)
{
    writeLive(&ClipLookSettings::GammaRed, value);
}
void ColorCorrection::gammaGreenChanged(float value)
{
    writeLive(&ClipLookSettings::GammaGreen, value);
}
void ColorCorrection::gammaBlueChanged(float value)
{
    writeLive(&ClipLookSettings::GammaBlue, value);
}
void ColorCorrection::gainRedChanged(float value)
{
    // Writes LGGainRed, the gain that belongs with lift and gamma, not the GainRed of
    // redGainChanged.
    writeLive(&ClipLookSettings::LGGainRed, value);
}
void ColorCorrection::gainGreenChanged(float value)
{
    writeLive(&ClipLookSettings::LGGainGreen, value);
}
void ColorCorrection::gainBlueChanged(float value)
{
    writeLive(&ClipLookSettings::LGGainBlue, value);
}
void ColorCorrection::offsetRedChanged(float value)
{
    writeLive(&ClipLookSettings::OffsetRed, value);
}
void ColorCorrection::offsetGreenChanged(float value)
{
    writeLive(&ClipLookSettings::OffsetGreen, value);
}
void ColorCorrection::offsetBlueChanged(float value)
{
    writeLive(&ClipLookSettings::OffsetBlue, value);
}
void ColorCorrection::slopeRedChanged(float value)
{
    writeLive(&ClipLookSettings::SlopeRed, value);
}
void ColorCorrection::slopeGreenChanged(float value)
{
    writeLive(&ClipLookSettings::SlopeGreen, value);
}
void ColorCorrection::slopeBlueChanged(float value)
{
    writeLive(&ClipLookSettings::SlopeBlue, value);
}
void ColorCorrection::powerRedChanged(float value)
{
    writeLive(&ClipLookSettings::PowerRed, value);
}
void ColorCorrection::powerGreenChanged(float value)
{
    writeLive(&ClipLookSettings::PowerGreen, value);
}
void ColorCorrection::powerBlueChanged(float value)
{
    writeLive(&ClipLookSettings::PowerBlue, value);
}

void ColorCorrection::liftRgbChanged(float red, float green, float blue)
{
    // All three channels are written before the single announcement, so no viewer draws a mix of
    // old and new channels. Three calls of the single-channel slots would announce three times.
    setLiftRgb(m_currentLook, red, green, blue);
    changed();
}

void ColorCorrection::gammaRgbChanged(float red, float green, float blue)
{
    setGammaRgb(m_currentLook, red, green, blue);
    changed();
}

void ColorCorrection::gainRgbChanged(float red, float green, float blue)
{
    // Uses the LGGain triple, like the single-channel slots gainRedChanged to gainBlueChanged.
    setLGGainRgb(m_currentLook, red, green, blue);
    changed();
}

void ColorCorrection::offsetRgbChanged(float red, float green, float blue)
{
    setOffsetRgb(m_currentLook, red, green, blue);
    changed();
}

void ColorCorrection::slopeRgbChanged(float red, float green, float blue)
{
    setSlopeRgb(m_currentLook, red, green, blue);
    changed();
}

void ColorCorrection::powerRgbChanged(float red, float green, float blue)
{
    setPowerRgb(m_currentLook, red, green, blue);
    changed();
}

void ColorCorrection::isoChanged(float value)
{
    // A look without an ISO list keeps its value, but the change is announced all the same.
    setIso(m_currentLook, value);
    changed();
}

void ColorCorrection::sharpnessChanged(float value)
{
    setSharpness(m_currentLook, value);
    changed();
}

void ColorCorrection::denoiseChanged(float value)
{
    setDenoise(m_currentLook, value);
    changed();
}

void ColorCorrection::detailChanged(float value)
{
    setDetail(m_currentLook, value);
    changed();
}

void ColorCorrection::bebChanged(bool value)
{
    setBEB(m_currentLook, value);
    changed();
}

void ColorCorrection::chromaNoiseReductionChanged(bool value)
{
    // Writes the property that bebChanged writes, so the later of the two calls decides the value.
    setBEB(m_currentLook, value);
    changed();
}

void ColorCorrection::qlm2AdvancedChanged(bool value)
{
    setQlm2Advanced(m_currentLook, value);
    changed();
}

void ColorCorrection::onBlendliteEnabled(bool value)
{
    m_currentLook->Blendlite().set(value);
    changed();
}

void ColorCorrection::flashingPixelAdjustmentChanged(int value)
{
    setFlashingPixelAdjustment(m_currentLook, value);
    changed();
}

void ColorCorrection::colorSpaceChanged(int value)
{
    setColorSpace(m_currentLook, value);
    changed();
}

void ColorCorrection::gammaCurveChanged(int value)
{
    // Goes through setGammaSpace and not straight to the property, so a live choice of the value 6
    // resets the PDLog values too.
    setGammaSpace(m_currentLook, value);
    changed();
}

void ColorCorrection::curveChanged(ClipLookTypes::CurveType type, QVector<QPointF> points)
{
    // Fewer points than the curve holds change only its first ones. The tool gets no setCurve
    // signal back from here, so a drag is not disturbed by its own result.
    setCurve(m_currentLook, type, points);
    changed();
}
