/*
 * Resets curves either to their meta points or to their default points, through undo commands. A
 * single-region reset edits a copy of the current curve and runs one curve command, leaving the
 * look itself to that command. A whole-curve reset goes the other way round: it writes the current
 * look first, reads the result back, and runs a batch that holds the old and new values as one
 * step.
 */
#include "grading/ColorCorrection.h"

#include "grading/ColorCorrectionBatch.h"
#include "grading/GradingUndoCommands.h"

#include <QUndoCommand>

#include <algorithm>

// Resets of the four tone curves, whole or one control point at a time.

namespace {

// Loops up to this count cast the index to CurveType, so CurveTexts has to keep the enum's order:
// luma, red, green, blue.
constexpr int CurveCount = 4;
constexpr char const* CurveTexts[CurveCount] = {"Curve Luma", "Curve Red", "Curve Green", "Curve Blue"};

// The values lie in pairs, x before y, so point 3 is made of values 6 and 7.
QVector<QPointF> toPointVector(float const* values)
{
    QVector<QPointF> points;
    for (int i = 0; i < ClipLookTypes::CurveValueCount / 2; ++i)
        points.append(QPointF(double(values[2 * i]), double(values[2 * i + 1])));
    return points;
}

QVector<QPointF> pointsOf(ClipLookProperty::CurveProperty const& curve)
{
    float values[ClipLookTypes::CurveValueCount];
    curve.get(values);
    return toPointVector(values);
}

// Fills values with the current curve and returns the points to reset to. Without a look or a
// curve of that type it returns null and leaves values unwritten, so the result has to be tested
// before the array is read.
float const* getCurveAndTarget(ClipLookSettingsPtr const& look, ClipLookTypes::CurveType type, float* values,
                               bool toMeta)
{
    ClipLookProperty::CurveProperty* const curve = look ? curveOf(*look, type) : nullptr;
    if (!curve)
        return nullptr;
    float const* const target = toMeta ? curve->getMeta() : curve->getDefault();
    curve->get(values);
    return target;
}

float const* getCurveAndMeta(ClipLookSettingsPtr look, ClipLookTypes::CurveType type, float* values)
{
    return getCurveAndTarget(look, type, values, true);
}

float const* getCurveAndDefault(ClipLookSettingsPtr look, ClipLookTypes::CurveType type, float* values)
{
    return getCurveAndTarget(look, type, values, false);
}

} // namespace

// Starts from the full current curve, so that the other points, and a coordinate whose flag is
// false, go into the command unchanged.
void ColorCorrection::resetRegion(QString const& text, ClipLookTypes::CurveType type, int point, bool input,
                                  bool output, bool toMeta)
{
    float next[ClipLookTypes::CurveValueCount];
    float const* const target =
        toMeta ? getCurveAndMeta(m_currentLook, type, next) : getCurveAndDefault(m_currentLook, type, next);
    // No such curve: nothing to reset and no undo step.
    if (!target)
        return;
    if (input)
        next[2 * point] = target[2 * point];
    if (output)
        next[2 * point + 1] = target[2 * point + 1];
    // The target found above proves that the look and the curve exist, so both can be
    // dereferenced. The look still holds its old points, since just the copy was edited.
    QVector<QPointF> const oldPoints = pointsOf(*curveOf(*m_currentLook, type));
    run(makeCurveCommand(text, type, oldPoints, toPointVector(next)));
}

namespace {
// Indices of control points. resetRegion doubles them, so Highlights touches values 8 and 9 and a
// curve needs at least five points.
enum Region
{
    Shadows = 0,
    Darks = 1,
    Midtones = 2,
    Lights = 3,
    Highlights = 4
};
} // namespace

// Name is pasted into the method name and the undo text, point is the index: Darks gives
// resetDarksInputToMeta with the text "Darks Input Meta" and point 1.
#define REGION_RESETS(Name, point)                                                                           \
    void ColorCorrection::reset##Name##InputToMeta(ClipLookTypes::CurveType type)                            \
    {                                                                                                        \
        resetRegion(QStringLiteral(#Name " Input Meta"), type, point, true, false, true);                    \
    }                                                                                                        \
    void ColorCorrection::reset##Name##OutputToMeta(ClipLookTypes::CurveType type)                           \
    {                                                                                                        \
        resetRegion(QStringLiteral(#Name " Output Meta"), type, point, false, true, true);                   \
    }                                                                                                        \
    void ColorCorrection::reset##Name##ToMeta(ClipLookTypes::CurveType type)                                 \
    {                                                                                                        \
        resetRegion(QStringLiteral(#Name " Meta"), type, point, true, true, true);                           \
    }                                                                                                        \
    void ColorCorrection::reset##Name##ToDefault(ClipLookTypes::CurveType type)                              \
    {                                                                                                        \
        resetRegion(QStringLiteral(#Name " Default"), type, point, true, true, false);                       \
    }

REGION_RESETS(Highlights, Highlights)
REGION_RESETS(Lights, Lights)
REGION_RESETS(Midtones, Midtones)
REGION_RESETS(Darks, Darks)
REGION_RESETS(Shadows, Shadows)

void ColorCorrection::setCurveToMeta()
{
    // Writes the look directly, with no undo step of its own, and needs a current look.
    for (int type = 0; type < CurveCount; ++type)
        curveOf(*m_currentLook, type)->setToMeta();
}

void ColorCorrection::setCurveToDefault()
{
    for (int type = 0; type < CurveCount; ++type)
        curveOf(*m_currentLook, type)->setToDefault();
}

void ColorCorrection::setCurveAndContrastToMeta()
{
    setCurveToMeta();
    m_currentLook->Contrast().setToMeta();
}

void ColorCorrection::setCurveAndContrastToDefault()
{
    setCurveToDefault();
    m_currentLook->Contrast().setToDefault();
}

void ColorCorrection::addResetCurveToBatch(QUndoCommand* batch, bool toMeta)
{
    // The old points have to be read before the look is written. The new points are read back from
    // the same curves afterwards, so a later read would make undo restore the reset values.
    QVector<QPointF> oldPoints[CurveCount];
    for (int type = 0; type < CurveCount; ++type)
        oldPoints[type] = pointsOf(*curveOf(*m_currentLook, type));
    if (toMeta)
        setCurveToMeta();
    else
        setCurveToDefault();
    for (int type = 0; type < CurveCount; ++type)
        makeCurveCommand(QString::fromLatin1(CurveTexts[type]), ClipLookTypes::CurveType(type),
                         oldPoints[type], pointsOf(*curveOf(*m_currentLook, type)), batch);
}

void ColorCorrection::addResetCurveAndContrastToBatch(QUndoCommand* batch, bool toMeta)
{
    // Read before the reset for the same reason as the curve points.
    float const oldContrast = m_currentLook->Contrast().get();
    addResetCurveToBatch(batch, toMeta);
    if (toMeta)
        m_currentLook->Contrast().setToMeta();
    else
        m_currentLook->Contrast().setToDefault();
    makeContrastCommand(oldContrast, m_currentLook->Contrast().get(), batch);
}

void ColorCorrection::resetWholeCurve(QString const& text, bool withContrast, bool toMeta)
{
    // Collects four curve commands, followed by one for the contrast if asked for, so that one
    // undo takes back the whole reset.
    QUndoCommand* const batch = UndoCommand::makeBatchCommand(text, this);
    if (withContrast)
        addResetCurveAndContrastToBatch(batch, toMeta);
    else
        addResetCurveToBatch(batch, toMeta);
    run(batch);
}

void ColorCorrection::resetCurveToMeta()
{
    resetWholeCurve(QStringLiteral("Reset Curve Meta"), false, true);
}
void ColorCorrection::resetCurveToDefault()
{
    resetWholeCurve(QStringLiteral("Reset Curve Default"), false, false);
}
void ColorCorrection::resetCurveAndContrastToMeta()
{
    resetWholeCurve(QStringLiteral("Reset Curve And Contrast Meta"), true, true);
}
void ColorCorrection::resetCurveAndContrastToDefault()
{
    resetWholeCurve(QStringLiteral("Reset Curve And Contrast Default"), true, false);
}
