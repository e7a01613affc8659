/*
 * Carries grading values from the panel's controls into a look and back out as signals. While a
 * control moves, its ...Changed slot writes to m_currentLook and announces the change. When the
 * move ends, its ...Delta slot turns the old and new value into an undo command built by a make...
 * function. The look setters take the look as an argument and stay silent, so the same write can
 * serve a look that is not on screen. Resets collect commands under one parent through the
 * add...ToBatch functions. Edits and batches are tracked as depths, so their start and end calls
 * have to come in pairs.
 */
#pragma once

#include "grading/CurveFamily.h"
#include "grading/LookSettingsSource.h"
#include "look/ClipLookPreset.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypes.h"
#include "look/OutputTransformSettings.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <vector>

// Forward declarations are enough for these types because the header names them through pointers,
// references and shared pointers alone. A source file that calls into one of them has to include
// its full definition itself.
class K7QClipLookSettings;
class PLXActionEvent;
class QUndoCommand;

namespace TOVA {
class Clip;
struct ColorMatchResult;
} // namespace TOVA

using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

// The grading model of a viewer: it holds the viewer's clip and the look being graded, writes the grading
// widgets' values into that look, sends values, ranges and availability back to the widgets, turns finished
// edits into undo commands and announces changes at a throttled rate. GUI thread only.
class ColorCorrection : public QObject, public LookSettingsSource
{
    Q_OBJECT
public:
    // Settings-store keys of the two preferences read at construction.
    static constexpr char const* MaxUpdatesPerSecondKey =
        "general_settings/max_color_correction_display_updates_per_second";
    // The text of a key is what finds a saved preference. Changing it makes the stored value of
    // existing users unreachable, and the reader then gets whatever stands in for a missing entry.
    static constexpr char const* LoadClipAsColorVersionKey = "color_version_settings/load_clip";

    // As with other QObjects, a parent given here deletes this object in its own destructor. With
    // no parent, the creator has to delete it.
    explicit ColorCorrection(QObject* parent = nullptr);
    // Destruction also ends the sidecar subscription held in m_currentClipSidecarRead, because a
    // scoped_connection disconnects in its destructor. A clip that outlives this object therefore
    // does not call back into it.
    ~ColorCorrection() override;

    // The seven arguments share the type QObject*, so the compiler accepts two of them swapped.
    // Check the order at the call: colour correction resets, noise reduction, lift/gamma/gain
    // resets, curve resets, curve tool, stereo tool, CDL resets. Qt drops a signal/slot connection
    // by itself once either end is destroyed.
    void connectTo(QObject* colorCorrectionResets, QObject* noiseReduction, QObject* liftGammaGainResets,
                   QObject* curveResets, QObject* curveTool, QObject* stereoTool, QObject* cdlResets);

    // Hands out the held pointer, not a copy of the look. A caller that writes through it changes
    // the look being graded, and nobody is told until the change is announced.
    ClipLookSettingsPtr getLookSettings() const override { return m_currentLook; }
    // Returns a shared pointer by value, so the caller becomes a co-owner: the clip stays alive
    // for as long as the caller keeps the result, even after this object has moved to another
    // clip.
    Clipptr_t getCurrentClip() const { return m_currentClip; }
    // A depth and not a flag, so edits may overlap. After two increments and one decrement it is
    // 1, which means that an edit is still open.
    int getColorCorrectionStartedCount() const { return m_editDepth; }
    void incColorCorrectionStartedCount() { ++m_editDepth; }
    // Has to follow a matching increment. The count is not held at zero, so a decrement with no
    // partner leaves -1, and the next increment then gives 0, which reads as no open edit.
    void decColorCorrectionStartedCount() { --m_editDepth; }
    // The throttle interval in ms (1 … 1000).
    int throttleInterval() const { return m_throttleTimer.interval(); }
    // Gives a mode (0, 1 or 2), although the field behind it is named after a version. Compare it
    // with the result of colorVersionMode(), not with a clip's version number.
    int standAloneColorVersionMode() const { return m_standAloneColorVersion; }
    // Number of looks pushLook() has saved and popLook() has not yet taken back; 0 means there is
    // nothing to return to.
    int lookStackSize() const { return m_lookStack.size(); }

    // Takes a look, whereas updateColorCorrection() and onClipChanged() take a clip.
    void setColorCorrection(ClipLookSettingsPtr const& look);
    void colorCorrectionChangedThrottle();
    void emitColorCorrectionChanged();
    // Pairs with endBatchUpdate(). m_batchDepth counts the open batches, so a batch may be opened
    // inside another one, and a missing end would leave the outer batch open as well.
    void beginBatchUpdate();
    void endBatchUpdate();

    // These two are Boost signals, not Qt signals: QObject::connect() does not know them, and
    // their slots run directly in the thread that emits. Subscribers should keep the connection in
    // a scoped_connection if they can be destroyed before this object, since Boost does not notice
    // the death of a plain receiver.
    boost::signals2::signal<void()> batchStarted;
    boost::signals2::signal<void()> batchFinished;

    // Command makers for one grading value (codes of UndoCommand::makeUndoCommand).
    QUndoCommand* makeKelvinCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    // The makers only build a command. A command with a parent belongs to that parent and is
    // redone and undone with it; one without belongs to the caller until a QUndoStack takes it.
    // QUndoStack::push() calls redo() at once, so a pushed command writes its new value even where
    // a live edit has already written the same number.
    QUndoCommand* makeTintCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    // The old value comes before the new one in the whole family, and both have the same type, so
    // a swap compiles and gives a command whose undo and redo are exchanged.
    QUndoCommand* makeIsoCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeQuarnCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeShadowCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeHlqCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeSaturationCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeContrastCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeBrightnessCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeExposureCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeExposureAdjustCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeSharpnessCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeLiftRedCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeLiftGreenCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeLiftBlueCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeGammaRedCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeGammaGreenCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeGammaBlueCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeLGGainRedCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeLGGainGreenCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeLGGainBlueCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    // Not the same value as makeLGGainRedCommand(). The word order and the LG prefix are what
    // separate the two gain groups throughout the class.
    QUndoCommand* makeRedGainCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeGreenGainCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeBlueGainCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeOffsetRedCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeOffsetGreenCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeOffsetBlueCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeSlopeRedCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeSlopeGreenCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeSlopeBlueCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makePowerRedCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makePowerGreenCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makePowerBlueCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeCdlSaturationCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeDenoiseCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeDetailCommand(double oldValue, double newValue, QUndoCommand* parent = nullptr);

    // Makers of the general commands.
    QUndoCommand* makeBEBCommand(bool oldValue, bool newValue, QUndoCommand* parent = nullptr);
    // As with the other makers, oldValue is what undo writes back. For a switch turned on, the
    // call is (false, true); passing the look's state after the switch has already moved would
    // give (true, true), and undo would change nothing.
    QUndoCommand* makeQlm2AdvancedCommand(bool oldValue, bool newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeGammaSpaceCommand(int oldValue, int newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeColorSpaceCommand(int oldValue, int newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeColorVersionCommand(int oldValue, int newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeCdlEnabledCommand(bool oldValue, bool newValue, QUndoCommand* parent = nullptr);
    // Take oldPath from currentCreativeLutPath(), which also names a file that could not be read.
    // A path taken from the loaded LUT alone would lose that name on undo.
    QUndoCommand* makeCreativeLutCommand(QString const& oldPath, QString const& newPath,
                                         QUndoCommand* parent = nullptr);
    QUndoCommand* makeEnableCreativeLutCommand(bool oldValue, bool newValue, QUndoCommand* parent = nullptr);
    // The text labels the undo step. Points are passed as whole lists, before and after, so undo
    // restores a curve completely even if the edit added or removed points.
    QUndoCommand* makeCurveCommand(QString const& text, ClipLookTypes::CurveType type,
                                   QVector<QPointF> const& oldPoints, QVector<QPointF> const& newPoints,
                                   QUndoCommand* parent = nullptr);
    // The vectors hold one triple in the order red, green, blue. Their type does not fix the
    // length, so the caller has to provide three elements. One command for the triple lets a
    // single undo bring back the three channels together.
    QUndoCommand* makeLiftRgbCommand(QVector<float> const& oldValue, QVector<float> const& newValue,
                                     QUndoCommand* parent = nullptr);
    QUndoCommand* makeGammaRgbCommand(QVector<float> const& oldValue, QVector<float> const& newValue,
                                      QUndoCommand* parent = nullptr);
    QUndoCommand* makeLGGainRgbCommand(QVector<float> const& oldValue, QVector<float> const& newValue,
                                       QUndoCommand* parent = nullptr);
    QUndoCommand* makeOffsetRgbCommand(QVector<float> const& oldValue, QVector<float> const& newValue,
                                       QUndoCommand* parent = nullptr);
    QUndoCommand* makeSlopeRgbCommand(QVector<float> const& oldValue, QVector<float> const& newValue,
                                      QUndoCommand* parent = nullptr);
    QUndoCommand* makePowerRgbCommand(QVector<float> const& oldValue, QVector<float> const& newValue,
                                      QUndoCommand* parent = nullptr);
    // Receives only the new state, unlike the value makers. The look that undo returns to is not
    // among the arguments, so build the command while the look to be restored is still in place.
    QUndoCommand* makeLookPresetCommand(QString const& text, ClipLookPresetPtr const& preset,
                                        QUndoCommand* parent = nullptr);
    QUndoCommand* makeColorMatchCommand(QString const& text,
                                        boost::shared_ptr<TOVA::ColorMatchResult> const& result,
                                        QUndoCommand* parent = nullptr);
    // Slot and signal come in as text, so the compiler checks neither that they exist nor that
    // they take an int. After renaming a slot or signal of this class, search for its old name in
    // strings as well.
    QUndoCommand* makeIntCommand(QString const& text, char const* slot, char const* signal, int oldValue,
                                 int newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeQStringCommand(QString const& text, char const* slot, char const* signal,
                                     QString const& oldValue, QString const& newValue,
                                     QUndoCommand* parent = nullptr);
    QUndoCommand* makeBoolCommand(QString const& text, char const* slot, char const* signal, bool oldValue,
                                  bool newValue, QUndoCommand* parent = nullptr);
    // Has the same argument list as makeCdlCommand(), so mixing up the two compiles. Both expect
    // vectors in the order red, green, blue, with the old triple first.
    QUndoCommand* makeLggCommand(QString const& text, char const* slot, char const* signal,
                                 QVector<float> const& oldValue, QVector<float> const& newValue,
                                 QUndoCommand* parent = nullptr);
    QUndoCommand* makeCdlCommand(QString const& text, char const* slot, char const* signal,
                                 QVector<float> const& oldValue, QVector<float> const& newValue,
                                 QUndoCommand* parent = nullptr);
    QUndoCommand* makeHighlightRollOffCommand(int oldValue, int newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeToneMapCommand(int oldValue, int newValue, QUndoCommand* parent = nullptr);
    QUndoCommand* makeFlashingPixelAdjustmentCommand(int oldValue, int newValue,
                                                     QUndoCommand* parent = nullptr);
    QUndoCommand* makeChromaNoiseReductionCommand(bool oldValue, bool newValue,
                                                  QUndoCommand* parent = nullptr);

    // Colour versions (the mode: 0 keep the clip's version, 1 legacy, 2 QLM2).
    void setStandAloneClipsColorVersion(int version);
    // Static version rules such as isQLM2Clip() and colorVersionMode() need no controller, but
    // this one is a member because it works with the mode this object holds.
    bool updateStandAloneClipsColorVersion(Clipptr_t const& clip);
    static bool isQLM2Clip(Clipptr_t const& clip);
    // The colour-version rules, shared with the look tools.
    static int getLookSettingsColorVersion(ClipLookSettingsPtr const& look, int fallback);
    // Compares a clip with a look, while the next function compares a clip with a preset. Both are
    // static, so a tool can check whether a look fits before it changes anything.
    static bool clipsColorVersionMatchesLooksColorVersion(Clipptr_t const& clip,
                                                          boost::shared_ptr<K7QClipLookSettings> const& look);
    static bool clipsColorVersionMatchesPresetsColorVersion(Clipptr_t const& clip,
                                                            ClipLookPresetPtr const& preset);
    // The mode of a colour version: 0 for 0, 2 above 2, else 1.
    static int colorVersionMode(int version);
    // A value as the look holds it: within the range a render of the look gives the property.
    static float heldValue(ClipLookSettings const& look, ClipLookSettings::FloatProperty const& property,
                           float value);

    // Batch builders and direct setters of the resets.
    void addResetColorCorrectionToolToBatch(QUndoCommand* batch, bool toMeta);
    // The batch is the parent of the commands added to it. Nothing is written here; the values
    // reach the look when the finished batch is pushed. Children are redone in the order they were
    // added and undone in reverse. The flag picks the target: true for the Meta values, false for
    // the defaults.
    void addResetCreativeLutToBatch(QUndoCommand* batch, bool toMeta);
    void addResetCdlToBatch(QUndoCommand* batch, bool toMeta);
    void addLiftToBatch(QUndoCommand* batch, bool toMeta);
    void addGammaToBatch(QUndoCommand* batch, bool toMeta);
    // Concerns the gain of lift/gamma/gain. The separate red, green and blue gains are handled by
    // addGainsToBatch().
    void addLGGainToBatch(QUndoCommand* batch, bool toMeta);
    void addGainsToBatch(QUndoCommand* batch, bool toMeta);
    void addResetLiftGammaGainToBatch(QUndoCommand* batch, bool toMeta);
    void addResetCurveToBatch(QUndoCommand* batch, bool toMeta);
    // Contrast is reset together with the curve in one batch, so one undo brings both back. Use
    // addResetCurveToBatch() where contrast has to stay as it is.
    void addResetCurveAndContrastToBatch(QUndoCommand* batch, bool toMeta);
    // The ...ToMeta and ...ToDefault setters take no batch and return no command. Where the user
    // has to be able to undo the change, use the matching add...ToBatch function.
    void setColorCorrectionToolToMeta();
    void setColorCorrectionToolToDefault();
    void setCdlToMeta();
    void setCdlToDefault();
    void setCreativeLutToMeta();
    void setCreativeLutToDefault();
    void setLiftToMeta();
    void setLiftToDefault();
    void setGammaToMeta();
    void setGammaToDefault();
    void setLGGainToMeta();
    void setLGGainToDefault();
    void setGainsToMeta();
    void setGainsToDefault();
    void setCurveToMeta();
    void setCurveToDefault();
    void setCurveAndContrastToMeta();
    void setCurveAndContrastToDefault();

public slots:
    void updateColorCorrection(Clipptr_t const& clip);
    void onClipChanged(Clipptr_t const& clip);
    // The settings are passed as a raw pointer that gives no ownership, and no field of this class
    // keeps it. What the class does keep is the m_monitorTransformChanged flag.
    void onMonitorTransformSettingsChanged(OutputTransformSettings const* settings);
    void changed();
    void performBatchUpdate();
    void limitsChanged();

    // Look setters: write one value into the given look, without notification or undo.
    void setSaturation(ClipLookSettingsPtr look, float value);
    // These setters share most of their names with signals declared further down, and the argument
    // list tells them apart: with a look it is the slot that writes, without one it is the signal
    // that informs the panel. Taking the address of such a name needs qOverload to pick one.
    void setBrightness(ClipLookSettingsPtr look, float value);
    void setContrast(ClipLookSettingsPtr look, float value);
    void setExposure(ClipLookSettingsPtr look, float value);
    void setHlq(ClipLookSettingsPtr look, float value);
    void setQuarn(ClipLookSettingsPtr look, float value);
    void setShadow(ClipLookSettingsPtr look, float value);
    void setRedGain(ClipLookSettingsPtr look, float value);
    void setGreenGain(ClipLookSettingsPtr look, float value);
    void setBlueGain(ClipLookSettingsPtr look, float value);
    void setKelvin(ClipLookSettingsPtr look, float value);
    void setTint(ClipLookSettingsPtr look, float value);
    void setCdlSaturation(ClipLookSettingsPtr look, float value);
    void setExposureAdjust(ClipLookSettingsPtr look, float value);
    void setLiftRed(ClipLookSettingsPtr look, float value);
    void setLiftGreen(ClipLookSettingsPtr look, float value);
    void setLiftBlue(ClipLookSettingsPtr look, float value);
    void setGammaRed(ClipLookSettingsPtr look, float value);
    void setGammaGreen(ClipLookSettingsPtr look, float value);
    void setGammaBlue(ClipLookSettingsPtr look, float value);
    void setLGGainRed(ClipLookSettingsPtr look, float value);
    void setLGGainGreen(ClipLookSettingsPtr look, float value);
    void setLGGainBlue(ClipLookSettingsPtr look, float value);
    void setOffsetRed(ClipLookSettingsPtr look, float value);
    void setOffsetGreen(ClipLookSettingsPtr look, float value);
    void setOffsetBlue(ClipLookSettingsPtr look, float value);
    void setSlopeRed(ClipLookSettingsPtr look, float value);
    void setSlopeGreen(ClipLookSettingsPtr look, float value);
    void setSlopeBlue(ClipLookSettingsPtr look, float value);
    void setPowerRed(ClipLookSettingsPtr look, float value);
    void setPowerGreen(ClipLookSettingsPtr look, float value);
    void setPowerBlue(ClipLookSettingsPtr look, float value);
    // Writes the channels of one triple in a single call, so a caller that announces afterwards
    // announces once and not three times.
    void setLiftRgb(ClipLookSettingsPtr look, float red, float green, float blue);
    void setGammaRgb(ClipLookSettingsPtr look, float red, float green, float blue);
    void setLGGainRgb(ClipLookSettingsPtr look, float red, float green, float blue);
    void setOffsetRgb(ClipLookSettingsPtr look, float red, float green, float blue);
    void setSlopeRgb(ClipLookSettingsPtr look, float red, float green, float blue);
    void setPowerRgb(ClipLookSettingsPtr look, float red, float green, float blue);
    void setSharpness(ClipLookSettingsPtr look, float value);
    void setDenoise(ClipLookSettingsPtr look, float value);
    void setDetail(ClipLookSettingsPtr look, float value);
    void setIso(ClipLookSettingsPtr look, float value);
    void setBEB(ClipLookSettingsPtr look, bool value);
    void setChromaNoiseReduction(ClipLookSettingsPtr look, bool value);
    void setQlm2Advanced(ClipLookSettingsPtr look, bool value);
    void setCdlEnabled(ClipLookSettingsPtr look, bool value);
    void setGammaSpace(ClipLookSettingsPtr look, int value);
    void setColorSpace(ClipLookSettingsPtr look, int value);
    void setHighlightRollOff(ClipLookSettingsPtr look, int value);
    void setToneMap(ClipLookSettingsPtr look, int value);
    void setFlashingPixelAdjustment(ClipLookSettingsPtr look, int value);
    // The points come by value, but a QVector shares its data until one side changes it, so
    // passing the list costs little and the caller's list cannot be altered from here.
    void setCurve(ClipLookSettingsPtr look, ClipLookTypes::CurveType type, QVector<QPointF> points);
    void setColorVersion(ClipLookSettingsPtr look, int version);
    void setCreativeLut(ClipLookSettingsPtr look, QString const& path);
    void setEnableCreativeLut(ClipLookSettingsPtr look, bool enabled);

    // Live edits: write into the current look and announce the change, without undo.
    void saturationChanged(float value);
    // A live edit leaves no undo step. If the control's Delta slot does not follow at the end of
    // the move, the look keeps the new value and the user has no step that takes it back.
    void brightnessChanged(float value);
    void contrastChanged(float value);
    void exposureChanged(float value);
    void hlqChanged(float value);
    void quarnChanged(float value);
    void shadowChanged(float value);
    void redGainChanged(float value);
    void greenGainChanged(float value);
    void blueGainChanged(float value);
    void kelvinChanged(float value);
    void tintChanged(float value);
    void cdlSaturationChanged(float value);
    void exposureAdjustChanged(float value);
    void isoChanged(float value);
    void liftRedChanged(float value);
    void liftGreenChanged(float value);
    void liftBlueChanged(float value);
    void gammaRedChanged(float value);
    void gammaGreenChanged(float value);
    void gammaBlueChanged(float value);
    // gainRedChanged and redGainChanged are two different slots, told apart by word order alone.
    // This one goes with onGainRedDelta(), the other with onRedGainDelta(). Connecting a control
    // to one of each would write one value and undo another.
    void gainRedChanged(float value);
    void gainGreenChanged(float value);
    void gainBlueChanged(float value);
    void offsetRedChanged(float value);
    void offsetGreenChanged(float value);
    void offsetBlueChanged(float value);
    void slopeRedChanged(float value);
    void slopeGreenChanged(float value);
    void slopeBlueChanged(float value);
    void powerRedChanged(float value);
    void powerGreenChanged(float value);
    void powerBlueChanged(float value);
    // Carries the three channels together, so no update can show a new red next to an old green
    // and blue.
    void liftRgbChanged(float red, float green, float blue);
    void gammaRgbChanged(float red, float green, float blue);
    void gainRgbChanged(float red, float green, float blue);
    void offsetRgbChanged(float red, float green, float blue);
    void slopeRgbChanged(float red, float green, float blue);
    void powerRgbChanged(float red, float green, float blue);
    void sharpnessChanged(float value);
    void denoiseChanged(float value);
    void detailChanged(float value);
    void bebChanged(bool value);
    void chromaNoiseReductionChanged(bool value);
    void qlm2AdvancedChanged(bool value);
    // Differs from its neighbours: this class has no Delta slot and no look setter for it, only
    // the setBlendliteEnabled() signal.
    void onBlendliteEnabled(bool value);
    void flashingPixelAdjustmentChanged(int value);
    void colorSpaceChanged(int value);
    // Takes a single int and has nothing to do with curveChanged(), which carries the points of a
    // curve.
    void gammaCurveChanged(int value);
    void curveChanged(ClipLookTypes::CurveType type, QVector<QPointF> points);

    // Delta slots: a finished edit of a control becomes one undo command.
    void onKelvinDelta(double oldValue, double newValue);
    // The old value has to be the one from before the move. If tint is dragged from 1 to 4, the
    // live slot has already written 4 into the look, so a Delta of (1, 4) is the place where 1 is
    // still known; reading the old value from the look would give 4, and undo would go nowhere.
    void onTintDelta(double oldValue, double newValue);
    void onISODelta(double oldValue, double newValue);
    void onQuarnDelta(double oldValue, double newValue);
    void onShadowDelta(double oldValue, double newValue);
    void onHLQDelta(double oldValue, double newValue);
    void onSaturationDelta(double oldValue, double newValue);
    void onContrastDelta(double oldValue, double newValue);
    void onBrightnessDelta(double oldValue, double newValue);
    void onExposureDelta(double oldValue, double newValue);
    void onRedGainDelta(double oldValue, double newValue);
    void onGreenGainDelta(double oldValue, double newValue);
    void onBlueGainDelta(double oldValue, double newValue);
    void onSharpnessDelta(double oldValue, double newValue);
    void onDenoiseDelta(double oldValue, double newValue);
    void onDetailDelta(double oldValue, double newValue);
    void onLiftRedDelta(double oldValue, double newValue);
    void onLiftGreenDelta(double oldValue, double newValue);
    void onLiftBlueDelta(double oldValue, double newValue);
    void onGammaRedDelta(double oldValue, double newValue);
    void onGammaGreenDelta(double oldValue, double newValue);
    void onGammaBlueDelta(double oldValue, double newValue);
    void onGainRedDelta(double oldValue, double newValue);
    void onGainGreenDelta(double oldValue, double newValue);
    void onGainBlueDelta(double oldValue, double newValue);
    void onOffsetRedDelta(double oldValue, double newValue);
    void onOffsetGreenDelta(double oldValue, double newValue);
    void onOffsetBlueDelta(double oldValue, double newValue);
    void onSlopeRedDelta(double oldValue, double newValue);
    void onSlopeGreenDelta(double oldValue, double newValue);
    void onSlopeBlueDelta(double oldValue, double newValue);
    void onPowerRedDelta(double oldValue, double newValue);
    void onPowerGreenDelta(double oldValue, double newValue);
    void onPowerBlueDelta(double oldValue, double newValue);
    void onCdlSaturationDelta(double oldValue, double newValue);
    void onExposureAdjustDelta(double oldValue, double newValue);
    // Old and new triples in the order red, green, blue. A step whose two triples are equal makes
    // no undo command, so clicking a colour wheel without moving it leaves the undo history alone.
    void onLiftRgbDelta(QVector<float> oldValue, QVector<float> newValue);
    void onGammaRgbDelta(QVector<float> oldValue, QVector<float> newValue);
    void onGainRgbDelta(QVector<float> oldValue, QVector<float> newValue);
    void onOffsetRgbDelta(QVector<float> oldValue, QVector<float> newValue);
    void onSlopeRgbDelta(QVector<float> oldValue, QVector<float> newValue);
    void onPowerRgbDelta(QVector<float> oldValue, QVector<float> newValue);
    // Brings only the new state, while makeBEBCommand() needs the old one too, so the old state
    // has to be determined on this side. The next two slots work the same way.
    void onBEBDelta(bool newValue);
    void onQlm2AdvancedDelta(bool newValue);
    void onChromaNoiseReductionDelta(bool newValue);
    void onGammaDelta(int oldValue, int newValue);
    void onColorDelta(int oldValue, int newValue);
    // Highlight roll-off and tone map have no ...Changed slot here, unlike most values above. A
    // new choice therefore arrives as a finished step, without a live phase before it.
    void onHighlightRollOffDelta(int oldValue, int newValue);
    void onToneMapDelta(int oldValue, int newValue);
    void onFlashingPixelAdjustmentDelta(int oldValue, int newValue);
    // The values are grouped by quantity, not by time: old and new kelvin, then old and new tint.
    // Going from 5600 K and tint 0 to 5000 K and tint 3 is the call (5600, 5000, 0, 3). All four
    // are doubles, so a wrong order compiles.
    void onWhiteBalanceDelta(double oldKelvin, double newKelvin, double oldTint, double newTint);
    void onCurveDelta(QString const& text, ClipLookTypes::CurveType type, QVector<QPointF> oldPoints,
                      QVector<QPointF> newPoints);
    // Passes complete curve families, for edits that touch more than the one curve type
    // onCurveDelta() can name.
    void onCurveFamilyDelta(QString const& text, ClipLookTypes::CurveFamily oldFamily,
                            ClipLookTypes::CurveFamily newFamily);

    // Whole looks, colour versions, CDL and LUT preview.
    void loadLook(ClipLookPresetPtr const& preset);
    // False when the preset could not be applied (the look is then as it was).
    bool loadLookInternal(ClipLookPresetPtr const& preset);
    void onColorVersionChanged(int version);
    void onStandAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);
    // The order is power, offset, slope, which is not the offset, slope, power order used in the
    // rest of the class. The three have the same type, so check it at each call. As non-const
    // references they need named vectors; a temporary does not bind.
    void onCdlChanged(QVector<float>& power, QVector<float>& offset, QVector<float>& slope, float saturation);
    void onCdlEnabledChanged(bool enabled);
    // False, with a message to the user, when the file could not be written.
    bool exportCdl(QString const& path);
    // Writes a new output-transform 3D LUT chosen in the LUT creator dialog; the look is not changed.
    void createCreativeLut();
    void creativeLutChanged(QString const& path);
    void enableCreativeLut(bool enabled);
    // A preview runs in a fixed order: start, then changePreviewLut() for each further file, then
    // endPreviewLut(). The LUT path and switch from before it are kept in m_previewSavedLutPath
    // and m_previewSavedLutEnabled. There is one such pair, so previews cannot be nested.
    void startPreviewLut(QString const& path);
    // Colour match of a stereo clip's eyes at a frame from a picked point in each eye; one undo step.
    void handleColorMatch(std::size_t frame, QPointF const& leftPoint, QPointF const& rightPoint);
    void clearColorMatch();
    void changePreviewLut(QString const& path);
    void endPreviewLut();

    // Control-surface actions.
    void plxActionEventOccurred(PLXActionEvent* event);
    void plxActionEventFinished();
    // The look the controller holds is the one its clip holds: an action can go to it.
    bool holdsLiveLook() const;
    // The actions held while there was no such look, once there is one; those held too long are dropped.
    void applyHeldSurfaceActions();

    // Resets of single values, groups and the whole look.
    void resetAllToMeta();
    // Resets come with two targets, Meta and Default. The private resetAll() serves both, with
    // toMeta false for this one.
    void resetAllToDefault();
    // A temporary reset needs a way back, which the look stack provides: pushLook() saves the
    // graded look and popLook() restores it. The lasting reset is resetAllToMeta().
    void resetAllToMetaTemporarily();
    void resetAllToDefaultTemporarily();
    void resetColorCorrectionToolToMeta();
    void resetColorCorrectionToolToDefault();
    void resetImageGradingToMeta();
    void resetImageGradingToDefault();
    void resetGammaColorSpacesToMeta();
    void resetGammaColorSpacesToDefault();
    void resetWhiteBalanceToMeta();
    void resetWhiteBalanceToDefault();
    void resetKelvinTintToMeta();
    void resetKelvinTintToDefault();
    void resetIsoQuarnShadowHlqToMeta();
    void resetIsoQuarnShadowHlqToDefault();
    void resetIsoExposureToMeta();
    void resetIsoExposureToDefault();
    void resetSatContrastBrightExposureToMeta();
    void resetSatContrastBrightExposureToDefault();
    // Resets the separate red, green and blue gains. The gain within lift/gamma/gain has its own
    // pair, resetLGGainToMeta() and resetLGGainToDefault().
    void resetGainsToMeta();
    void resetGainsToDefault();
    void resetLiftToMeta();
    void resetLiftToDefault();
    void resetGammaToMeta();
    void resetGammaToDefault();
    void resetLGGainToMeta();
    void resetLGGainToDefault();
    void resetLiftGammaGainToMeta();
    void resetLiftGammaGainToDefault();
    void resetCdlToMeta();
    void resetCdlToDefault();
    void resetOffsetToMeta();
    void resetOffsetToDefault();
    void resetSlopeToMeta();
    void resetSlopeToDefault();
    void resetPowerToMeta();
    void resetPowerToDefault();
    void resetCreativeLutToMeta();
    void resetCreativeLutToDefault();
    void resetDemosaicToMeta();
    void resetDemosaicToDefault();
    void resetChromaNoiseReductionToMeta();
    void resetChromaNoiseReductionToDefault();
    void resetFlashingPixelAdjustmentToMeta();
    void resetFlashingPixelAdjustmentToDefault();
    void resetImageNoiseReductionToMeta();
    void resetImageNoiseReductionToDefault();
    void resetDetailDenoiseOLPFToMeta();
    void resetDetailDenoiseOLPFToDefault();
    void resetQlm2AdvancedToMeta();
    void resetQlm2AdvancedToDefault();
    void resetOutputTransformToMeta();
    void resetOutputTransformToDefault();
    // Gamma space and colour space have single resets for the Meta target alone. Their default is
    // reached together, through resetGammaColorSpacesToDefault().
    void resetGammaSpaceToMeta();
    void resetColorSpaceToMeta();
    void resetKelvinToMeta();
    void resetKelvinToDefault();
    void resetTintToMeta();
    void resetTintToDefault();
    void resetIsoToMeta();
    void resetIsoToDefault();
    // Quarn, shadow and HLQ have no single reset to default. resetIsoQuarnShadowHlqToDefault() is
    // the way there, and it resets ISO with them.
    void resetQuarnToMeta();
    void resetShadowToMeta();
    void resetHlqToMeta();
    // Saturation, like brightness below, has no single reset to default;
    // resetSatContrastBrightExposureToDefault() takes contrast and exposure along.
    void resetSaturationToMeta();
    void resetContrastToMeta();
    void resetContrastToDefault();
    void resetBrightnessToMeta();
    void resetExposureToMeta();
    void resetExposureToDefault();
    void resetExposureAdjustToMeta();
    void resetExposureAdjustToDefault();
    void resetRedGainToMeta();
    void resetGreenGainToMeta();
    void resetBlueGainToMeta();
    // Single channels can be reset to Meta only. A default is set for the whole triple, for
    // instance by resetLiftToDefault(), so the other two channels change as well.
    void resetLiftRedToMeta();
    void resetLiftGreenToMeta();
    void resetLiftBlueToMeta();
    void resetGammaRedToMeta();
    void resetGammaGreenToMeta();
    void resetGammaBlueToMeta();
    void resetLGGainRedToMeta();
    void resetLGGainGreenToMeta();
    void resetLGGainBlueToMeta();
    void resetOffsetRedToMeta();
    void resetOffsetGreenToMeta();
    void resetOffsetBlueToMeta();
    void resetSlopeRedToMeta();
    void resetSlopeGreenToMeta();
    void resetSlopeBlueToMeta();
    void resetPowerRedToMeta();
    void resetPowerGreenToMeta();
    void resetPowerBlueToMeta();
    void resetCdlSaturationToMeta();
    void resetCdlSaturationToDefault();
    void resetCdlEnabledToMeta();
    void resetCdlEnabledToDefault();
    void resetDetailToMeta();
    void resetSharpnessToMeta();
    void resetDenoiseToMeta();
    void resetBEBToMeta();
    void resetOutputToneMapToMeta();
    void resetOutputToneMapToDefault();
    void resetHighlightRolloffToMeta();
    void resetHighlightRolloffToDefault();

    // Curve resets.
    void resetCurveToMeta();
    void resetCurveToDefault();
    void resetCurveAndContrastToMeta();
    void resetCurveAndContrastToDefault();
    // The region resets differ in a few arguments of the private resetRegion(): which point, and
    // whether its input, its output or both are reset. This one asks for input only, so the
    // point's output stays where the user put it. The type selects the curve, and the other curves
    // are left alone.
    void resetHighlightsInputToMeta(ClipLookTypes::CurveType type);
    void resetLightsInputToMeta(ClipLookTypes::CurveType type);
    void resetMidtonesInputToMeta(ClipLookTypes::CurveType type);
    void resetDarksInputToMeta(ClipLookTypes::CurveType type);
    void resetShadowsInputToMeta(ClipLookTypes::CurveType type);
    // The counterpart of the input resets: the point's output is reset and its input kept.
    void resetHighlightsOutputToMeta(ClipLookTypes::CurveType type);
    void resetLightsOutputToMeta(ClipLookTypes::CurveType type);
    void resetMidtonesOutputToMeta(ClipLookTypes::CurveType type);
    void resetDarksOutputToMeta(ClipLookTypes::CurveType type);
    void resetShadowsOutputToMeta(ClipLookTypes::CurveType type);
    // Resets input and output of the point in one go, as one undo step. Calling the input reset
    // and then the output reset would leave the user two steps to undo.
    void resetHighlightsToMeta(ClipLookTypes::CurveType type);
    void resetLightsToMeta(ClipLookTypes::CurveType type);
    void resetMidtonesToMeta(ClipLookTypes::CurveType type);
    void resetDarksToMeta(ClipLookTypes::CurveType type);
    void resetShadowsToMeta(ClipLookTypes::CurveType type);
    // Resets to default exist for whole points only; there is no variant for input or output
    // alone.
    void resetHighlightsToDefault(ClipLookTypes::CurveType type);
    void resetLightsToDefault(ClipLookTypes::CurveType type);
    void resetMidtonesToDefault(ClipLookTypes::CurveType type);
    void resetDarksToDefault(ClipLookTypes::CurveType type);
    void resetShadowsToDefault(ClipLookTypes::CurveType type);

signals:
    void colorCorrectionChanged();
    // Hands receivers the look itself, not a copy. One that stores the pointer goes on seeing
    // later edits, and also keeps that look alive after another has taken its place.
    void currentLookChanged(ClipLookSettingsPtr look);
    // Another clip is about to be shown: a step a control still holds back belongs to the clip shown now.
    void shownClipLeaving();
    // A control has to get its limits before its value, because Qt sliders and spin boxes clip a
    // value to their current range. With an old range of 0 to 1, a value of 1.5 sent first would
    // end up as 1 and stay there after the range grew to 2.
    void setSaturationLimits(float minimum, float maximum, float defaultValue);
    void setGainsLimits(float minimum, float maximum, float defaultValue);
    void setBrightnessLimits(float minimum, float maximum, float defaultValue);
    void setContrastLimits(float minimum, float maximum, float defaultValue);
    void setHLQLimits(float minimum, float maximum, float defaultValue);
    void setQuarnLimits(float minimum, float maximum, float defaultValue);
    void setShadowLimits(float minimum, float maximum, float defaultValue);
    void setExposureLimits(float minimum, float maximum, float defaultValue);
    void setExposureAdjustLimits(float minimum, float maximum, float defaultValue);
    // ISO is a list of allowed values, not a range. The receiver may read count entries from the
    // pointer and should do so during the call: a queued connection would carry the address alone,
    // not the numbers behind it.
    void setISOLimits(const size_t* values, size_t count, size_t defaultValue);
    void setKelvinLimits(float minimum, float maximum, float defaultValue);
    void setTintLimits(float minimum, float maximum, float defaultValue);
    // Limits are whole numbers for sharpness, denoise and detail, while the signals with their
    // values carry floats. A receiver has to convert one of the two before comparing them.
    void setSharpnessLimits(int minimum, int maximum, int defaultValue);
    void setDenoiseLimits(int minimum, int maximum, int defaultValue);
    void setDetailLimits(int minimum, int maximum, int defaultValue);
    void setLiftLimits(float minimum, float maximum, float defaultValue);
    void setGammaLimits(float minimum, float maximum, float defaultValue);
    void setLGGainLimits(float minimum, float maximum, float defaultValue);
    void setOffsetLimits(float minimum, float maximum, float defaultValue);
    void setSlopeLimits(float minimum, float maximum, float defaultValue);
    void setPowerLimits(float minimum, float maximum, float defaultValue);
    void setCdlSaturationLimits(float minimum, float maximum, float defaultValue);

    // From here on the signals tell the panel what the look holds. Emitting one changes no look. A
    // control that answers it by reporting a change of its own would send the value back in as an
    // edit, so programmatic updates should be kept apart from user input on the receiving side.
    void setSaturation(float value);
    void setRedGain(float value);
    void setGreenGain(float value);
    void setBlueGain(float value);
    void setBrightness(float value);
    void setContrast(float value);
    // The spelling matters: the signal is setHLQ(), the look setter is setHlq(). They are two
    // names and not overloads, which counts wherever a slot or signal is named in text. setISO()
    // and setIso() differ in the same way.
    void setHLQ(float value);
    void setQuarn(float value);
    void setShadow(float value);
    void setExposure(float value);
    void setExposureAdjust(float value);
    void setISO(float value);
    void setKelvin(float value);
    void setTint(float value);
    void setSharpness(float value);
    void setDenoise(float value);
    void setDetail(float value);
    void setBEB(bool value);
    void setLiftRed(float value);
    void setLiftGreen(float value);
    void setLiftBlue(float value);
    void setGammaRed(float value);
    void setGammaGreen(float value);
    void setGammaBlue(float value);
    void setLGGainRed(float value);
    void setLGGainGreen(float value);
    void setLGGainBlue(float value);
    void setOffsetRed(float value);
    void setOffsetGreen(float value);
    void setOffsetBlue(float value);
    void setSlopeRed(float value);
    void setSlopeGreen(float value);
    void setSlopeBlue(float value);
    void setPowerRed(float value);
    void setPowerGreen(float value);
    void setPowerBlue(float value);
    // Sends the triple in one emission, so a colour wheel can move straight to its new position.
    // Three single signals would take it through two mixed positions.
    void setLiftRgb(float red, float green, float blue);
    void setGammaRgb(float red, float green, float blue);
    void setLGGainRgb(float red, float green, float blue);
    void setOffsetRgb(float red, float green, float blue);
    void setSlopeRgb(float red, float green, float blue);
    void setPowerRgb(float red, float green, float blue);
    void setCdlSaturation(float value);
    void setGammaSpace(int value);
    void setColorSpace(int value);
    void setHighlightRollOff(int value);
    void setToneMap(int value);
    void setFlashingPixelAdjustment(int value);
    void setChromaNoiseReduction(bool value);
    void setQlm2Advanced(bool value);
    // The look's own CDL switch, as is setEnableCreativeLut(). The ...Enabled signals that
    // emitAvailability() is there for say something else: whether a control can be used at all.
    void setCdlEnabled(bool value);
    // The bare pointer comes without a length, so sender and receiver have to agree on the number
    // of floats, and the values must be read during the call. With three signals and a slot named
    // setCurve, connecting by address needs qOverload.
    void setCurve(const float* values);
    void setCurve(ClipLookTypes::CurveType type, const float* values);
    // Unlike the pointer forms, this one carries the number of points with it, and a receiver may
    // keep the list after the call.
    void setCurve(ClipLookTypes::CurveType type, QVector<QPointF> points);
    void setWhiteBalanceEnabled(bool enabled);
    void setKelvinEnabled(bool enabled);
    void setTintEnabled(bool enabled);
    void setSaturationEnabled(bool enabled);
    void setHLQEnabled(bool enabled);
    void setSharpnessEnabled(bool enabled);
    void setDenoiseEnabled(bool enabled);
    void setDetailEnabled(bool enabled);
    void setBEBEnabled(bool enabled);
    void setChromaNoiseReductionEnabled(bool enabled);
    void setFlashingPixelAdjustmentEnabled(bool enabled);
    void setColorSpaceEnabled(bool enabled);
    void setBlendliteEnabled(bool enabled);
    // Brackets an edit: started comes first, finished last, with any number of changes in between.
    // A listener that begins work on the first has to be ready for the second.
    void colorCorrectionStarted();
    void colorCorrectionFinished();
    void setCreativeLut(QString const& path);
    // The clip's creative LUT file could not be read; the picture is shown without it.
    void creativeLutUnreadable(QString const& path);
    void setEnableCreativeLut(bool enabled);
    void setColorVersion(int version);

private slots:
    void onColorCorrectionChangedThrottleTimeout();
    void preprocessColorCorrectionStarted();
    void preprocessColorCorrectionChanged();
    void preprocessColorCorrectionFinished();
    void onEffectsChanged();
    // Saves and restores in last-in, first-out order. Each popLook() belongs to one earlier
    // pushLook(), and an unmatched push leaves its entry on m_lookStack.
    void pushLook();
    void popLook();

private:
    using FloatAccessor = ClipLookSettings::FloatProperty& (ClipLookSettings::*)();

    // Hands the command to the application's undo stack; without an application it is dropped.
    static void run(QUndoCommand* command);
    // The creative LUT the current look names, a LUT it could not read included, so undo puts that back.
    QString currentCreativeLutPath() const;
    // Tells the user and the log which LUT file was refused and why, and clears the line.
    void refuseCreativeLut(QString const& path);
    // Common ground of the makers for one grading value: kind says which property the command
    // writes. A wrong code gives a valid command for another property, which no type check
    // catches.
    QUndoCommand* makeValueCommand(int kind, double oldValue, double newValue, QUndoCommand* parent);
    // A control's finished step of one value, or of a triple; one that changes nothing makes no step.
    void runValueStep(int kind, double oldValue, double newValue);
    // The maker is passed as a member function pointer, for instance
    // &ColorCorrection::makeLiftRgbCommand. Default arguments are not part of a function's type,
    // so the call through the pointer has to spell out the parent, even when it is null.
    void runRgbStep(QUndoCommand* (ColorCorrection::*make)(QVector<float> const&, QVector<float> const&,
                                                            QUndoCommand*),
                    QVector<float> const& oldValue, QVector<float> const& newValue);
    // The triple as the current look can hold it: each channel within its property's range.
    QVector<float> heldRgb(FloatAccessor red, FloatAccessor green, FloatAccessor blue,
                           QVector<float> const& value) const;
    // The accessor picks the property, which lets one function serve the live slots of the float
    // values. It works on the current look; to write into a look of the caller's choice, use a
    // setter.
    void writeLive(FloatAccessor accessor, float value);
    // Takes the look as an argument, unlike writeLive(), so it can serve the silent setters of
    // triples as well as live edits. The three accessors and the three values have to be in the
    // same channel order.
    void writeRgb(ClipLookSettingsPtr const& look, FloatAccessor red, FloatAccessor green, FloatAccessor blue,
                  float r, float g, float b);
    void announceChange();
    // Before another clip is shown: what was done to the current one is told to it.
    void leaveClip(Clipptr_t const& next);
    // Takes a reference, so the caller has to check that there is a look before it dereferences
    // the pointer.
    void emitAvailability(ClipLookSettings& look);
    void resetAllTemporarily(bool toMeta);
    void resetAll(bool toMeta);
    // Shared by the region resets. input and output choose the halves of the point to reset:
    // (true, false) for input only, (false, true) for output only, (true, true) for the whole
    // point. With both false there would be nothing to reset.
    void resetRegion(QString const& text, ClipLookTypes::CurveType type, int point, bool input, bool output,
                     bool toMeta);
    // withContrast separates resetCurveToMeta() from resetCurveAndContrastToMeta(), and toMeta
    // separates each of them from its default twin, so four public resets come down to this one
    // function.
    void resetWholeCurve(QString const& text, bool withContrast, bool toMeta);
    // One code comes in for three channels, so the codes of green and blue have to follow from
    // that of red. Keep this in mind when renumbering or inserting undo command codes.
    void addChannelsToBatch(QUndoCommand* batch, int firstKind, FloatAccessor red, FloatAccessor green,
                            FloatAccessor blue);

    bool m_surfaceEditActive = false;
    // The timeout arrives through the event loop of the GUI thread, so it comes late, not in the
    // middle of other work, when that thread is busy.
    QTimer m_surfaceEditTimer;
    // A surface action that came while no clip's look was there, and since when it waits.
    struct HeldSurfaceAction
    {
        // The parts of the action are copied and not the event pointer, so a held action does not
        // depend on how long the event object lives.
        int type;
        int value;
        double analogValue;
        bool pressed;
        QElapsedTimer since;
    };
    // As long as a clip takes to open on a busy machine; an action older than that was made on nothing.
    static constexpr qint64 HeldSurfaceActionMs = 10000;
    // Several actions can wait at once, each with its own age. If one came at 0 s and another at 6
    // s and the look arrives at 11 s, their ages are 11 s and 5 s: the first is over the 10000 ms
    // limit and is dropped, the second is applied.
    std::vector<HeldSurfaceAction> m_heldSurfaceActions;
    bool m_changePending = false;
    // A rate, whereas the throttle timer needs a time: 25 updates per second correspond to 1000 /
    // 25 = 40 ms. It is 0 until it has been read and must not be used as a divisor before that.
    int m_maxUpdatesPerSecond = 0;
    // Declared ahead of the sidecar connection on purpose of order: members are destroyed in
    // reverse, so the connection is cut before this reference to the clip is released.
    Clipptr_t m_currentClip;
    // The current clip's sidecar read again (another program's file taken in): the panel shows what the
    // clip then holds, on the GUI thread.
    boost::signals2::scoped_connection m_currentClipSidecarRead;
    // A second owning reference beside m_currentClip. The two may point to different clips, and
    // this one keeps its clip alive even when the viewer has moved on.
    Clipptr_t m_editClip;
    // A mode as colorVersionMode() returns it, not a version. The numbers overlap: version 2
    // belongs to mode 1, and version 3 is the first that belongs to mode 2.
    int m_standAloneColorVersion = 0;
    ClipLookSettingsPtr m_currentLook;
    QString m_clipCreativeLut;
    // A pushed look: its preset, and the look with the value of each of its properties, which the preset's
    // document may leave out (a value its colour version does not store).
    struct PushedLook
    {
        // The preset alone would not bring everything back, since its document can omit values.
        // The look and the value list beside it cover what is left out.
        ClipLookPresetPtr preset;
        ClipLookSettingsPtr look;
        // The entries carry no property names, so position alone ties a value to its property.
        // Saving and restoring have to walk the properties in the same order.
        QList<QVariant> values;
    };
    // Used as a stack: the entry pushed last is the first to be restored. Each entry owns its
    // preset and look, so they stay valid while other looks are shown.
    QList<PushedLook> m_lookStack;
    int m_editDepth = 0;
    // Above zero while a batch is open. It is separate from m_editDepth, because a batch and a
    // user's edit can begin and end independently.
    int m_batchDepth = 0;
    bool m_monitorTransformChanged = false;
    // What endPreviewLut() needs to return to. Path and switch belong together: a LUT can be named
    // but turned off, and restoring the path alone would lose that.
    QString m_previewSavedLutPath;
    bool m_previewSavedLutEnabled = false;
    // Limits how often changes are announced, so a fast drag does not trigger an update per mouse
    // move. As a member it is destroyed with this object, after which no timeout can arrive.
    QTimer m_throttleTimer;
};
