#pragma once

#include "look/ClipLookPreset.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypes.h"
#include "look/PLXUndoCommand.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVector>

#include <boost/shared_ptr.hpp>

#include <functional>

class ColorCorrection;

namespace TOVA {
class Clip;
struct ColorMatchResult;
} // namespace TOVA

namespace UndoCommand {

// The merge kinds of the grading value commands; each is also the code of makeUndoCommand. 32 is unused.
enum UndoCommands : int
{
    KelvinCommand = 0,
    TintCommand = 1,
    ISOCommand = 2,
    QuarnCommand = 3,
    ShadowCommand = 4,
    HLQCommand = 5,
    SaturationCommand = 6,
    ContrastCommand = 7,
    BrightnessCommand = 8,
    ExposureCommand = 9,
    RedGainCommand = 10,
    GreenGainCommand = 11,
    BlueGainCommand = 12,
    LiftRedCommand = 13,
    LiftGreenCommand = 14,
    LiftBlueCommand = 15,
    GammaRedCommand = 16,
    GammaGreenCommand = 17,
    GammaBlueCommand = 18,
    LGGainRedCommand = 19,
    LGGainGreenCommand = 20,
    LGGainBlueCommand = 21,
    OffsetRedCommand = 22,
    OffsetGreenCommand = 23,
    OffsetBlueCommand = 24,
    SlopeRedCommand = 25,
    SlopeGreenCommand = 26,
    SlopeBlueCommand = 27,
    PowerRedCommand = 28,
    PowerGreenCommand = 29,
    PowerBlueCommand = 30,
    CdlSaturationCommand = 31,
    DenoiseCommand = 33,
    SharpnessCommand = 34,
    DetailCommand = 35,
    ExposureAdjustCommand = 36,
};

// What a value command needs of every kind: the clip and look it edits and the controller whose slot
// writes the look. The controller is held through a guarded pointer: a command that outlives it only
// counts its use.
class ColorCorrectionValueCommand : public QObject, public PLXUndoCommand
{
    Q_OBJECT
public:
    ColorCorrectionValueCommand(QString const& text, QUndoCommand* parent,
                                boost::shared_ptr<TOVA::Clip> const& clip, ClipLookSettingsPtr const& look,
                                ColorCorrection* controller);
    boost::shared_ptr<TOVA::Clip> clip() const override { return m_clip; }
    ClipLookSettingsPtr look() const { return m_look; }

protected:
    // Joins the command's look-side signal to the controller's slot and its widget-side signal to the
    // controller's signal (both in Qt's string form).
    void connectController(char const* lookSignal, char const* slot, char const* widgetSignal,
                           char const* controllerSignal);
    // After the look was written: true when the look is the one being shown, so the widgets are to follow
    // (the controller has been told of the change); otherwise the clip has been told.
    bool notifyAfterWrite(bool asBatch);
    void countUse();
    // Another command of the same class that edits the same look.
    template <typename Command> Command const* mergeable(PLXUndoCommand const* other) const
    {
        auto const* command = dynamic_cast<Command const*>(other);
        return command && command->id() == id() && command->m_look == m_look ? command : nullptr;
    }

    boost::shared_ptr<TOVA::Clip> m_clip;
    ClipLookSettingsPtr m_look;
    QPointer<ColorCorrection> m_controller;
};

// One float grading value; the base of the kind classes, which give the merge kind.
class ColorCorrectionDoubleCommand : public ColorCorrectionValueCommand
{
    Q_OBJECT
public:
    ColorCorrectionDoubleCommand(QString const& text, QUndoCommand* parent,
                                 boost::shared_ptr<TOVA::Clip> const& clip, ClipLookSettingsPtr const& look,
                                 ColorCorrection* controller, char const* slot, char const* signal,
                                 double oldValue, double newValue);
    void undo() override;
    void redo() override;
    bool copyData(PLXUndoCommand const* other) override;
    void execute(float value);
    double oldValue() const { return m_old; }
    double newValue() const { return m_new; }

signals:
    void modifyLookRequested(ClipLookSettingsPtr look, float value);
    void modifyWidgetRequested(float value);

private:
    double m_old;
    double m_new;
};

// The kind classes: text, slot and signal come from the kind's table row.
struct DoubleKind
{
    char const* text;
    char const* slot;
    char const* signal;
};
// The row of a kind, or null for 32 and codes outside 0 … 36.
DoubleKind const* doubleKind(int kind);

template <UndoCommands Kind> class ColorCorrectionKindCommand : public ColorCorrectionDoubleCommand
{
public:
    ColorCorrectionKindCommand(QUndoCommand* parent, boost::shared_ptr<TOVA::Clip> const& clip,
                               ClipLookSettingsPtr const& look, ColorCorrection* controller, double oldValue,
                               double newValue)
        : ColorCorrectionDoubleCommand(QString::fromLatin1(doubleKind(Kind)->text), parent, clip, look,
                                       controller, doubleKind(Kind)->slot, doubleKind(Kind)->signal, oldValue,
                                       newValue)
    {
    }
    int id() const override { return Kind; }
};

using KelvinUndoCommand = ColorCorrectionKindCommand<KelvinCommand>;
using TintUndoCommand = ColorCorrectionKindCommand<TintCommand>;
using ISOUndoCommand = ColorCorrectionKindCommand<ISOCommand>;
using QuarnUndoCommand = ColorCorrectionKindCommand<QuarnCommand>;
using ShadowUndoCommand = ColorCorrectionKindCommand<ShadowCommand>;
using HLQUndoCommand = ColorCorrectionKindCommand<HLQCommand>;
using SaturationUndoCommand = ColorCorrectionKindCommand<SaturationCommand>;
using ContrastUndoCommand = ColorCorrectionKindCommand<ContrastCommand>;
using BrightnessUndoCommand = ColorCorrectionKindCommand<BrightnessCommand>;
using ExposureUndoCommand = ColorCorrectionKindCommand<ExposureCommand>;
using RedGainUndoCommand = ColorCorrectionKindCommand<RedGainCommand>;
using GreenGainUndoCommand = ColorCorrectionKindCommand<GreenGainCommand>;
using BlueGainUndoCommand = ColorCorrectionKindCommand<BlueGainCommand>;
using LggLiftRedUndoCommand = ColorCorrectionKindCommand<LiftRedCommand>;
using LggLiftGreenUndoCommand = ColorCorrectionKindCommand<LiftGreenCommand>;
using LggLiftBlueUndoCommand = ColorCorrectionKindCommand<LiftBlueCommand>;
using LggGammaRedUndoCommand = ColorCorrectionKindCommand<GammaRedCommand>;
using LggGammaGreenUndoCommand = ColorCorrectionKindCommand<GammaGreenCommand>;
using LggGammaBlueUndoCommand = ColorCorrectionKindCommand<GammaBlueCommand>;
using LggGainRedUndoCommand = ColorCorrectionKindCommand<LGGainRedCommand>;
using LggGainGreenUndoCommand = ColorCorrectionKindCommand<LGGainGreenCommand>;
using LggGainBlueUndoCommand = ColorCorrectionKindCommand<LGGainBlueCommand>;
using OffsetRedUndoCommand = ColorCorrectionKindCommand<OffsetRedCommand>;
using OffsetGreenUndoCommand = ColorCorrectionKindCommand<OffsetGreenCommand>;
using OffsetBlueUndoCommand = ColorCorrectionKindCommand<OffsetBlueCommand>;
using SlopeRedUndoCommand = ColorCorrectionKindCommand<SlopeRedCommand>;
using SlopeGreenUndoCommand = ColorCorrectionKindCommand<SlopeGreenCommand>;
using SlopeBlueUndoCommand = ColorCorrectionKindCommand<SlopeBlueCommand>;
using PowerRedUndoCommand = ColorCorrectionKindCommand<PowerRedCommand>;
using PowerGreenUndoCommand = ColorCorrectionKindCommand<PowerGreenCommand>;
using PowerBlueUndoCommand = ColorCorrectionKindCommand<PowerBlueCommand>;
using CdlSaturationUndoCommand = ColorCorrectionKindCommand<CdlSaturationCommand>;
using DenoiseUndoCommand = ColorCorrectionKindCommand<DenoiseCommand>;
using SharpnessUndoCommand = ColorCorrectionKindCommand<SharpnessCommand>;
using DetailUndoCommand = ColorCorrectionKindCommand<DetailCommand>;
using ExposureAdjustUndoCommand = ColorCorrectionKindCommand<ExposureAdjustCommand>;

class ColorCorrectionIntCommand : public ColorCorrectionValueCommand
{
    Q_OBJECT
public:
    ColorCorrectionIntCommand(QString const& text, QUndoCommand* parent,
                              boost::shared_ptr<TOVA::Clip> const& clip, ClipLookSettingsPtr const& look,
                              ColorCorrection* controller, char const* slot, char const* signal, int oldValue,
                              int newValue);
    void undo() override;
    void redo() override;
    void execute(int value);

signals:
    void modifyLookRequested(ClipLookSettingsPtr look, int value);
    void modifyWidgetRequested(int value);

private:
    int m_old;
    int m_new;
};

class ColorCorrectionQStringCommand : public ColorCorrectionValueCommand
{
    Q_OBJECT
public:
    ColorCorrectionQStringCommand(QString const& text, QUndoCommand* parent,
                                  boost::shared_ptr<TOVA::Clip> const& clip, ClipLookSettingsPtr const& look,
                                  ColorCorrection* controller, char const* slot, char const* signal,
                                  QString const& oldValue, QString const& newValue);
    void undo() override;
    void redo() override;
    void execute(QString const& value);

signals:
    void modifyLookRequested(ClipLookSettingsPtr look, QString const& value);
    void modifyWidgetRequested(QString const& value);

private:
    QString m_old;
    QString m_new;
};

class ColorCorrectionBoolCommand : public ColorCorrectionValueCommand
{
    Q_OBJECT
public:
    ColorCorrectionBoolCommand(QString const& text, QUndoCommand* parent,
                               boost::shared_ptr<TOVA::Clip> const& clip, ClipLookSettingsPtr const& look,
                               ColorCorrection* controller, char const* slot, char const* signal,
                               bool oldValue, bool newValue);
    void undo() override;
    void redo() override;
    void execute(bool value);

signals:
    void modifyLookRequested(ClipLookSettingsPtr look, bool value);
    void modifyWidgetRequested(bool value);

private:
    bool m_old;
    bool m_new;
};

// Switches the CDL on or off through the controller's CDL slot and signal.
class CdlEnabledCommand : public ColorCorrectionBoolCommand
{
public:
    CdlEnabledCommand(QString const& text, QUndoCommand* parent, boost::shared_ptr<TOVA::Clip> const& clip,
                      ClipLookSettingsPtr const& look, ColorCorrection* controller, bool oldValue,
                      bool newValue);
};

class ColorCorrectionCurveCommand : public ColorCorrectionValueCommand
{
    Q_OBJECT
public:
    ColorCorrectionCurveCommand(QString const& text, QUndoCommand* parent,
                                boost::shared_ptr<TOVA::Clip> const& clip, ClipLookSettingsPtr const& look,
                                ColorCorrection* controller, char const* slot, char const* signal,
                                ClipLookTypes::CurveType type, QVector<QPointF> const& oldPoints,
                                QVector<QPointF> const& newPoints);
    void undo() override;
    void redo() override;
    void execute(QVector<QPointF> const& points);
    ClipLookTypes::CurveType curveType() const { return m_type; }
    QVector<QPointF> oldPoints() const { return m_old; }
    QVector<QPointF> newPoints() const { return m_new; }

signals:
    void modifyLookRequested(ClipLookSettingsPtr look, ClipLookTypes::CurveType type,
                             QVector<QPointF> points);
    void modifyWidgetRequested(ClipLookTypes::CurveType type, QVector<QPointF> points);

private:
    ClipLookTypes::CurveType m_type;
    QVector<QPointF> m_old;
    QVector<QPointF> m_new;
};

// Three values, red, green and blue; the lift-gamma-gain and CDL wheels.
class ColorCorrectionRgbCommand : public ColorCorrectionValueCommand
{
    Q_OBJECT
public:
    ColorCorrectionRgbCommand(QString const& text, QUndoCommand* parent,
                              boost::shared_ptr<TOVA::Clip> const& clip, ClipLookSettingsPtr const& look,
                              ColorCorrection* controller, char const* slot, char const* signal,
                              QVector<float> const& oldValue, QVector<float> const& newValue);
    void undo() override;
    void redo() override;
    void execute(float red, float green, float blue);
    // True when undo and redo give the same triple.
    bool changesNothing() const { return m_old == m_new; }

signals:
    void modifyLookRequested(ClipLookSettingsPtr look, float red, float green, float blue);
    void modifyWidgetRequested(float red, float green, float blue);

private:
    void apply(QVector<float> const& value);

    QVector<float> m_old;
    QVector<float> m_new;
};

class ColorCorrectionLggCommand : public ColorCorrectionRgbCommand
{
public:
    using ColorCorrectionRgbCommand::ColorCorrectionRgbCommand;
};

class ColorCorrectionCdlCommand : public ColorCorrectionRgbCommand
{
public:
    using ColorCorrectionRgbCommand::ColorCorrectionRgbCommand;
};

// A whole look as a preset onto a clip: the viewer's clip through the controller, any other clip directly.
class ColorCorrectionLookPresetCommand : public PLXUndoCommand
{
public:
    ColorCorrectionLookPresetCommand(QString const& text, QUndoCommand* parent,
                                     boost::shared_ptr<TOVA::Clip> const& clip, ColorCorrection* controller,
                                     ClipLookPresetPtr const& preset);
    void undo() override;
    void redo() override;
    boost::shared_ptr<TOVA::Clip> clip() const override { return m_clip; }
    ClipLookPresetPtr oldLook() const { return m_oldLook; }

private:
    // What the look held before: copied before the command joins its parent, so that a copy that finds no
    // memory leaves no half-made step listed in a batch.
    struct Before
    {
        ClipLookPresetPtr look;
        QString name;
        QString id;
        QString presetName;
    };
    static Before before(boost::shared_ptr<TOVA::Clip> const& clip, ColorCorrection* controller,
                         QUndoCommand* parent);
    ColorCorrectionLookPresetCommand(QString const& text, QUndoCommand* parent,
                                     boost::shared_ptr<TOVA::Clip> const& clip, ColorCorrection* controller,
                                     ClipLookPresetPtr const& preset, Before&& before);
    // The look the preset went into, or none when it was not applied.
    ClipLookSettingsPtr apply(ClipLookPresetPtr const& preset);

    boost::shared_ptr<TOVA::Clip> m_clip;
    ClipLookPresetPtr m_oldLook;
    QString m_oldLookName;
    QString m_oldLookId;
    QString m_oldPresetName;
    ClipLookPresetPtr m_newPreset;
    QPointer<ColorCorrection> m_controller;
};

// A colour match of a stereo clip's eyes: redo applies the new pair of match data, undo the old one; a
// missing half clears the eyes' data instead. Any other clip is left alone.
class ColorMatchCommand : public PLXUndoCommand
{
public:
    ColorMatchCommand(QString const& text, QUndoCommand* parent, ColorCorrection* controller,
                      boost::shared_ptr<TOVA::Clip> const& clip,
                      boost::shared_ptr<TOVA::ColorMatchResult> const& result);
    void undo() override;
    void redo() override;
    boost::shared_ptr<TOVA::Clip> clip() const override { return m_clip; }

private:
    void apply(bool after);

    boost::shared_ptr<TOVA::ColorMatchResult> m_result;
    boost::shared_ptr<TOVA::Clip> m_clip;
    QPointer<ColorCorrection> m_controller;
};

// Runs its children as one edit inside one batch update of the controller. A child that finds no memory
// (std::bad_alloc) ends the run: the children run so far are taken back and the failure goes on to the
// caller.
class ColorCorrectionBatchCommand : public PLXUndoCommand
{
public:
    // Told after each step of a run, with the steps done and their number, so that a long run can show how
    // far it is.
    using Progress = std::function<void(int done, int total)>;

    ColorCorrectionBatchCommand(QString const& text, QUndoCommand* parent, ColorCorrection* controller);
    void undo() override;
    void redo() override;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // The preset a step of this batch already holds with the same document, name and colour version, or
    // this one, kept for the next steps: a paste onto many slugs of a few looks keeps one copy of each look
    // it undoes to.
    ClipLookPresetPtr shared(ClipLookPresetPtr const& preset);

private:
    void run(bool forward);

    QPointer<ColorCorrection> m_controller;
    Progress m_progress;
    QHash<QByteArray, ClipLookPresetPtr> m_looks;
};

// Swaps the look's highlight roll-off with the stored value on every run.
class HighlightRollOffCommand : public QUndoCommand
{
public:
    HighlightRollOffCommand(QString const& text, QUndoCommand* parent, ColorCorrection* controller,
                            boost::shared_ptr<TOVA::Clip> const& clip, ClipLookSettingsPtr const& look,
                            ClipLookTypes::RollOffType value);
    void undo() override { swap(); }
    void redo() override { swap(); }

private:
    void swap();

    ClipLookTypes::RollOffType m_value;
    QPointer<ColorCorrection> m_controller;
    ClipLookSettingsPtr m_look;
    boost::shared_ptr<TOVA::Clip> m_clip;
};

} // namespace UndoCommand
