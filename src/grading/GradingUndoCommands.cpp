/*
 * Builds the grading undo commands behind plain factory functions. makeUndoCommand turns a kind
 * code known only at run time into a class chosen at compile time, by indexing a constexpr table
 * that holds one makeKind instance per code. The other factories each construct one fixed command
 * class, putting their arguments into the order its constructor wants. They create the command and
 * nothing more: running it is left to the caller.
 */
#include "grading/GradingUndoCommands.h"

#include <array>
#include <utility>

namespace UndoCommand {

namespace {

using KindMaker = QUndoCommand* (*)(ClipPtr const&, ClipLookSettingsPtr const&, ColorCorrection*, double,
                                    double, QUndoCommand*);

// One instance per code, all with the same signature, so that their addresses fit a single array
// of KindMaker.
template <int Kind>
QUndoCommand* makeKind(ClipPtr const& clip, ClipLookSettingsPtr const& look, ColorCorrection* controller,
                       double oldValue, double newValue, QUndoCommand* parent)
{
    // Code 32 has no command. Since the test is if constexpr, the other branch is discarded for 32
    // and no class is instantiated for it; a plain if would still need that class to compile.
    if constexpr (Kind == 32)
        return nullptr;
    else
        return new ColorCorrectionKindCommand<UndoCommands(Kind)>(parent, clip, look, controller, oldValue,
                                                                  newValue);
}

// Expands the sequence 0, 1, 2 and so on into makeKind<0>, makeKind<1>, makeKind<2>, so an entry's
// index is its kind code.
template <int... Kind>
constexpr std::array<KindMaker, sizeof...(Kind)> kindMakers(std::integer_sequence<int, Kind...>)
{
    return {{&makeKind<Kind>...}};
}

// The 37 entries cover codes 0 to 36. A new code at the end needs a larger count here and a class
// that compiles for it, or makeUndoCommand answers null.
constexpr auto KindMakers = kindMakers(std::make_integer_sequence<int, 37>());

} // namespace

QUndoCommand* makeUndoCommand(UndoCommands kind, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                              ColorCorrection* controller, double oldValue, double newValue,
                              QUndoCommand* parent)
{
    // Checked before the table is read, as operator[] does no bounds check: 36 is the last code
    // let through, while 37 and -1 give null.
    if (int(kind) < 0 || int(kind) >= int(KindMakers.size()))
        return nullptr;
    // For 32 the entry exists but its maker returns null, so callers must expect null from here as
    // well.
    return KindMakers[std::size_t(kind)](clip, look, controller, oldValue, newValue, parent);
}

QUndoCommand* makeIntCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                             ColorCorrection* controller, char const* slot, char const* signal, int oldValue,
                             int newValue, QUndoCommand* parent)
{
    // The command constructors take the parent near the front, while the factories take it last so
    // that it can default to null.
    return new ColorCorrectionIntCommand(text, parent, clip, look, controller, slot, signal, oldValue,
                                         newValue);
}

QUndoCommand* makeQStringCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                                 ColorCorrection* controller, char const* slot, char const* signal,
                                 QString const& oldValue, QString const& newValue, QUndoCommand* parent)
{
    return new ColorCorrectionQStringCommand(text, parent, clip, look, controller, slot, signal, oldValue,
                                             newValue);
}

QUndoCommand* makeBoolCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                              ColorCorrection* controller, char const* slot, char const* signal,
                              bool oldValue, bool newValue, QUndoCommand* parent)
{
    return new ColorCorrectionBoolCommand(text, parent, clip, look, controller, slot, signal, oldValue,
                                          newValue);
}

QUndoCommand* makeCurveCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                               ColorCorrection* controller, char const* slot, char const* signal,
                               ClipLookTypes::CurveType type, QVector<QPointF> const& oldPoints,
                               QVector<QPointF> const& newPoints, QUndoCommand* parent)
{
    // The curve type goes between the signal and the point lists, so the command knows which curve
    // both lists belong to.
    return new ColorCorrectionCurveCommand(text, parent, clip, look, controller, slot, signal, type,
                                           oldPoints, newPoints);
}

QUndoCommand* makeLggCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                             ColorCorrection* controller, char const* slot, char const* signal,
                             QVector<float> const& oldValue, QVector<float> const& newValue,
                             QUndoCommand* parent)
{
    // Old and new values have the same type, so swapping them would compile and reverse undo and
    // redo.
    return new ColorCorrectionLggCommand(text, parent, clip, look, controller, slot, signal, oldValue,
                                         newValue);
}

QUndoCommand* makeCdlCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                             ColorCorrection* controller, char const* slot, char const* signal,
                             QVector<float> const& oldValue, QVector<float> const& newValue,
                             QUndoCommand* parent)
{
    return new ColorCorrectionCdlCommand(text, parent, clip, look, controller, slot, signal, oldValue,
                                         newValue);
}

QUndoCommand* makeLookPresetCommand(QString const& text, ClipPtr const& clip, ColorCorrection* controller,
                                    ClipLookPresetPtr const& preset, QUndoCommand* parent)
{
    // Only the preset is passed on; the caller supplies neither a look nor old values.
    return new ColorCorrectionLookPresetCommand(text, parent, clip, controller, preset);
}

QUndoCommand* makeColorMatchCommand(QString const& text, ColorCorrection* controller, ClipPtr const& clip,
                                    boost::shared_ptr<TOVA::ColorMatchResult> const& result,
                                    QUndoCommand* parent)
{
    return new ColorMatchCommand(text, parent, controller, clip, result);
}

QUndoCommand* makeBatchCommand(QString const& text, ColorCorrection* controller, QUndoCommand* parent)
{
    // The result can be given as the parent to the other factories: Qt then has it own those
    // commands, redo them in order and undo them in reverse.
    return new ColorCorrectionBatchCommand(text, parent, controller);
}

QUndoCommand* makeCdlEnabledCommand(QString const& text, ColorCorrection* controller, ClipPtr const& clip,
                                    ClipLookSettingsPtr const& look, bool oldValue, bool newValue,
                                    QUndoCommand* parent)
{
    // The factory takes the controller first, but this constructor wants it after the clip and
    // look.
    return new CdlEnabledCommand(text, parent, clip, look, controller, oldValue, newValue);
}

QUndoCommand* makeHighlightRollOffCommand(QString const& text, ColorCorrection* controller,
                                          ClipPtr const& clip, ClipLookSettingsPtr const& look,
                                          ClipLookTypes::RollOffType value, QUndoCommand* parent)
{
    // Here the constructor does take the controller before the clip, and it gets just the new
    // value, with no old one.
    return new HighlightRollOffCommand(text, parent, controller, clip, look, value);
}

} // namespace UndoCommand
