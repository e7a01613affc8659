/*
 * Declares the one way to create grading commands without naming their classes. Simple numeric
 * edits go through makeUndoCommand with a kind code and two doubles. Edits described by a slot and
 * a signal name use the factory for their value type, and the remaining factories cover presets,
 * colour matching, batches and single switches. Where both values are passed, the old one comes
 * before the new.
 */
#pragma once

#include "grading/ColorCorrectionCommands.h"

// The factories of the grading commands. Each answers the new command; with a parent the parent owns it,
// without one the caller does until it hands the command to Application::executeCommand.
namespace UndoCommand {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;

// The kind class of the code; null for 32 and any code outside 0 … 36.
QUndoCommand* makeUndoCommand(UndoCommands kind, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                              ColorCorrection* controller, double oldValue, double newValue,
                              QUndoCommand* parent = nullptr);
// The slot and signal are passed on as bare pointers, with no copy made by the factory; string
// literals, which last for the whole run, suit them.
QUndoCommand* makeIntCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                             ColorCorrection* controller, char const* slot, char const* signal, int oldValue,
                             int newValue, QUndoCommand* parent = nullptr);
QUndoCommand* makeQStringCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                                 ColorCorrection* controller, char const* slot, char const* signal,
                                 QString const& oldValue, QString const& newValue,
                                 QUndoCommand* parent = nullptr);
QUndoCommand* makeBoolCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                              ColorCorrection* controller, char const* slot, char const* signal,
                              bool oldValue, bool newValue, QUndoCommand* parent = nullptr);
// Both lists belong to the one curve named by type; a change to several curves takes one command
// for each, which a batch can group.
QUndoCommand* makeCurveCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                               ColorCorrection* controller, char const* slot, char const* signal,
                               ClipLookTypes::CurveType type, QVector<QPointF> const& oldPoints,
                               QVector<QPointF> const& newPoints, QUndoCommand* parent = nullptr);
QUndoCommand* makeLggCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                             ColorCorrection* controller, char const* slot, char const* signal,
                             QVector<float> const& oldValue, QVector<float> const& newValue,
                             QUndoCommand* parent = nullptr);
// Its parameters match makeLggCommand exactly, so the compiler will not notice if one is called in
// place of the other.
QUndoCommand* makeCdlCommand(QString const& text, ClipPtr const& clip, ClipLookSettingsPtr const& look,
                             ColorCorrection* controller, char const* slot, char const* signal,
                             QVector<float> const& oldValue, QVector<float> const& newValue,
                             QUndoCommand* parent = nullptr);
QUndoCommand* makeLookPresetCommand(QString const& text, ClipPtr const& clip, ColorCorrection* controller,
                                    ClipLookPresetPtr const& preset, QUndoCommand* parent = nullptr);
// From here on the controller comes before the clip, unlike in the factories above.
QUndoCommand* makeColorMatchCommand(QString const& text, ColorCorrection* controller, ClipPtr const& clip,
                                    boost::shared_ptr<TOVA::ColorMatchResult> const& result,
                                    QUndoCommand* parent = nullptr);
// Takes no clip or look, since those come with the child commands that name this one as parent.
QUndoCommand* makeBatchCommand(QString const& text, ColorCorrection* controller,
                               QUndoCommand* parent = nullptr);
QUndoCommand* makeCdlEnabledCommand(QString const& text, ColorCorrection* controller, ClipPtr const& clip,
                                    ClipLookSettingsPtr const& look, bool oldValue, bool newValue,
                                    QUndoCommand* parent = nullptr);
// The only value asked for is the new roll-off.
QUndoCommand* makeHighlightRollOffCommand(QString const& text, ColorCorrection* controller,
                                          ClipPtr const& clip, ClipLookSettingsPtr const& look,
                                          ClipLookTypes::RollOffType value, QUndoCommand* parent = nullptr);

} // namespace UndoCommand
