/*
 * Runs the curve tool: a curve widget with buttons for the curve being edited and for seven
 * presets, driven by mouse or by control surface events. One shared set of preset tables is
 * rebuilt from factory values and then overlaid with the user presets from the settings; loading
 * copies a preset into the curve widget, saving goes from the widget to the tables and on to the
 * settings. The selected curve type decides which curve the resets, the point moves and the
 * numeric fields refer to. Preset buttons tell a short press from a hold by a timer.
 */
#include "ui/grading/curves/CurveToolWidget.h"

#include "core/Logger.h"
#include "core/PLXActionEvent.h"
#include "core/TovaSettings.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/grading/curves/CurveWidget.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <algorithm>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPoint>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantList>

#include <array>
#include <cmath>

namespace {

struct CurvePresetRow
{
    // Input and output pairs on the 0 … 1000 square, shadows first; the same order as the zones in
    // plxActionEventOccurred().
    std::array<QPointF, 5> points;
};

// The factory points of the seven presets, luma curve (and the user presets' colour curves).
std::array<CurvePresetRow, CurvePresetTables::PresetCount> const CurvePresetFactoryValues = {{
    {{QPointF(0, 0), QPointF(250, 250), QPointF(500, 500), QPointF(750, 750), QPointF(1000, 1000)}},
    {{QPointF(0, 0), QPointF(100, 20), QPointF(330, 330), QPointF(700, 770), QPointF(1000, 1000)}},
    {{QPointF(0, 0), QPointF(140, 20), QPointF(330, 330), QPointF(700, 770), QPointF(1000, 1000)}},
    {{QPointF(0, 0), QPointF(170, 20), QPointF(330, 330), QPointF(700, 900), QPointF(1000, 1000)}},
    {{QPointF(0, 0), QPointF(230, 220), QPointF(500, 500), QPointF(740, 790), QPointF(1000, 1000)}},
    {{QPointF(0, 0), QPointF(230, 530), QPointF(500, 500), QPointF(760, 780), QPointF(1000, 1000)}},
    {{QPointF(0, 0), QPointF(240, 510), QPointF(500, 500), QPointF(750, 790), QPointF(1000, 1000)}},
}};

// Settings keys, in the order of the table arrays in loadPresetsFromPreferences() and
// savePresetToPreferences(). Changing one of these orders alone would store curves under the wrong
// colour.
char const* const CurvePresetColourKeys[4] = {"Luma", "Red", "Green", "Blue"};

QVector<QPointF> curvePresetRow(int index)
{
    // No range check: the index has to be 0 … PresetCount - 1.
    auto const& row = CurvePresetFactoryValues[static_cast<std::size_t>(index)].points;
    return QVector<QPointF>(row.begin(), row.end());
}

// Halves go away from zero, as the store keeps integers.
QVariantList curvePresetToVariantList(QVector<QPointF> const& points)
{
    QVariantList list;
    // Written as QPoint because the reader accepts no other element type; (250.5, 99.4) is stored
    // as (251, 99).
    for (QPointF const& p : points)
        list.append(QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))));
    return list;
}

// A stored curve is outside input: anything but five points within the square keeps the factory curve.
bool curvePresetFromVariant(QVariant const& value, QVector<QPointF>& points)
{
    if (!value.isValid())
        return false;
    // A value that cannot be converted to a list becomes an empty one, which the size check then
    // rejects.
    QVariantList const list = value.toList();
    if (list.size() != CurveWidget::PointCount)
        return false;
    QVector<QPointF> read;
    for (QVariant const& element : list) {
        if (element.userType() != QMetaType::QPoint)
            return false;
        QPoint const p = element.toPoint();
        if (p.x() < 0 || p.x() > CurveWidget::Range || p.y() < 0 || p.y() > CurveWidget::Range)
            return false;
        read.append(QPointF(p));
    }
    // Assigned only after all five points have passed, so a curve with one bad point leaves the
    // caller's vector untouched.
    points = read;
    return true;
}

} // namespace

CurvePresetTables& CurvePresetTables::instance()
{
    // One instance for the whole process, created at the first call and shared by all curve tools.
    // Its tables are filled by rebuild(), not here.
    static CurvePresetTables tables;
    return tables;
}

// Puts the factory state back, which also drops user presets held in memory;
// loadPresetsFromPreferences() has to run afterwards. Clearing before appending keeps the tables
// at PresetCount rows when this is called again.
void CurvePresetTables::rebuild()
{
    // Captions of the buttons and, for the user presets, also group names in the settings: a
    // changed text no longer finds presets saved under the old one.
    preset_text = QStringList{QStringLiteral("Reset"), QStringLiteral("Low"), QStringLiteral("Medium"),
                              QStringLiteral("High"),  QStringLiteral("P1"),  QStringLiteral("P2"),
                              QStringLiteral("P3")};
    linear_preset = curvePresetRow(0);
    luma_presets.clear();
    red_presets.clear();
    green_presets.clear();
    blue_presets.clear();
    for (int i = 0; i < PresetCount; ++i) {
        QVector<QPointF> const row = curvePresetRow(i);
        // Presets before the user ones shape luma alone and get straight colour curves. A user
        // preset starts with the same factory row in all four tables.
        QVector<QPointF> const colour = i < FirstUserPreset ? linear_preset : row;
        luma_presets.append(row);
        red_presets.append(colour);
        green_presets.append(colour);
        blue_presets.append(colour);
    }
    // Input and output alternate, in 0 … 1 rather than the presets' 0 … 1000: entries 2 and 3 are
    // the darks point (0.25, 0.25).
    double const identity[10] = {0.0, 0.0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1.0, 1.0};
    std::copy(std::begin(identity), std::end(identity), std::begin(default_curve));
}

ClipLookTypes::CurveFamily CurvePresetTables::family(int index) const
{
    ClipLookTypes::CurveFamily f;
    // value() gives an empty curve for an index outside the table instead of failing.
    f[ClipLookTypes::CurveLuma] = luma_presets.value(index);
    f[ClipLookTypes::CurveRed] = red_presets.value(index);
    f[ClipLookTypes::CurveGreen] = green_presets.value(index);
    f[ClipLookTypes::CurveBlue] = blue_presets.value(index);
    return f;
}

void CurvePresetTables::store(int index, ClipLookTypes::CurveFamily const& curves)
{
    // Factory presets cannot be overwritten. This changes the tables in memory;
    // savePresetToPreferences() makes it last.
    if (index < FirstUserPreset || index >= PresetCount)
        return;
    luma_presets[index] = curves.value(ClipLookTypes::CurveLuma);
    red_presets[index] = curves.value(ClipLookTypes::CurveRed);
    green_presets[index] = curves.value(ClipLookTypes::CurveGreen);
    blue_presets[index] = curves.value(ClipLookTypes::CurveBlue);
}

void CurvePresetTables::loadPresetsFromPreferences()
{
    TovaSettings settings;
    settings.beginGroup(QStringLiteral("curve_tool"));
    settings.beginGroup(QStringLiteral("preset"));
    // Read inside both groups, so these are the names of the presets that have been saved.
    QStringList const groups = settings.childGroups();
    QVector<QVector<QPointF>>* const tables[4] = {&luma_presets, &red_presets, &green_presets, &blue_presets};
    for (int index = FirstUserPreset; index < PresetCount; ++index) {
        // A preset that was never saved keeps its factory rows.
        if (!groups.contains(preset_text[index], Qt::CaseSensitive))
            continue;
        settings.beginGroup(preset_text[index]);
        for (int colour = 0; colour < 4; ++colour) {
            QVector<QPointF> points;
            // The curves are accepted one by one: a damaged "Red" entry keeps the factory red
            // while the other three are still taken.
            if (curvePresetFromVariant(settings.value(QLatin1String(CurvePresetColourKeys[colour])), points))
                (*tables[colour])[index] = points;
        }
        settings.endGroup();
    }
    settings.endGroup();
    settings.endGroup();
}

void CurvePresetTables::savePresetToPreferences(int index) const
{
    // The same range as store(), which has to come first, as the tables are what gets written.
    if (index < FirstUserPreset || index >= PresetCount)
        return;
    TovaSettings settings;
    settings.beginGroup(QStringLiteral("curve_tool"));
    settings.beginGroup(QStringLiteral("preset"));
    settings.beginGroup(preset_text[index]);
    QVector<QPointF> const* const tables[4] = {&luma_presets[index], &red_presets[index],
                                               &green_presets[index], &blue_presets[index]};
    for (int colour = 0; colour < 4; ++colour)
        settings.setValue(QLatin1String(CurvePresetColourKeys[colour]),
                          curvePresetToVariantList(*tables[colour]));
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    // QSettings may hold writes back, so sync() has to come before status() for a failed write to
    // show up here.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        Logger::Instance().log(Logger::LevelError, "Curve preset %s could not be written to the preferences",
                               qPrintable(preset_text[index]));
}

CurveToolWidget::CurveToolWidget(QWidget* parent)
    : QWidget(parent), m_curveWidget(new CurveWidget(true, true, true, true)),
      m_modeGroup(new QButtonGroup(this)), m_holdTimer(new QTimer(this))
{
    m_curveWidget->setFixedSize(250, 250);
    m_curveWidget->setFocusPolicy(Qt::ClickFocus);

    auto* const modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(3);
    QStringList const modeTexts = {QStringLiteral("Luma"), QStringLiteral("Red"), QStringLiteral("Green"),
                                   QStringLiteral("Blue")};
    m_modeGroup->setExclusive(true);
    for (int i = 0; i < modeTexts.size(); ++i) {
        TovaPushButton* const button = TovaWidgetFactory::newPushButton(modeTexts[i]);
        button->setObjectName(QStringLiteral("tovaGroupButton"));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The button id doubles as the ClipLookTypes::CurveType: onModeComboChanged() casts it,
        // and clickModeButton() finds a button by it.
        m_modeGroup->addButton(button, i);
        modeRow->addWidget(button);
    }
    modeRow->addStretch();
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &CurveToolWidget::onModeComboChanged);
    // setChecked() does not emit idClicked, so this marks the button without running
    // onModeComboChanged().
    m_modeGroup->button(0)->setChecked(true);

    CurvePresetTables& tables = CurvePresetTables::instance();
    // Has to come before the preset buttons, which take their captions from preset_text.
    tables.rebuild();

    auto* const presetColumn = new QVBoxLayout;
    presetColumn->setSpacing(4);
    presetColumn->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < CurvePresetTables::PresetCount; ++i) {
        TovaPushButton* const button = TovaWidgetFactory::newPushButton(tables.preset_text[i]);
        button->setObjectName(QStringLiteral("tovaPresetButton"));
        // The caption gets the whole face, and the face never less than it needs ("Medium" read "Mediu").
        button->setProperty("fixedCaption", true);
        // Applies the style first, since the size hint depends on it. A hint of 62 then gives a
        // minimum width of 62, a hint of 30 gives 50.
        button->ensurePolished();
        button->setMinimumWidth(std::max(50, button->sizeHint().width()));
        // Read back by timerStopped() to tell whether holding this button means saving.
        button->setProperty("fixed", i < CurvePresetTables::FirstUserPreset);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(i == 0 ? tr("Resets the currently selected curve")
                           : i < CurvePresetTables::FirstUserPreset
                               ? tr("Sets the Luma curve")
                               : tr("To save, press and hold for 2 seconds"));
        // Press and release are handled apart, instead of one click, because the time between them
        // decides between loading and saving.
        connect(button, &QPushButton::pressed, this, [this, button] { pressPresetButton(button); });
        connect(button, &QPushButton::released, this, [this, i] { releasePresetButton(i); });
        presetColumn->addWidget(button);
        m_presetButtons.append(button);
    }
    presetColumn->addStretch();

    auto* const mainRow = new QHBoxLayout;
    mainRow->addWidget(m_curveWidget);
    mainRow->addLayout(presetColumn);
    mainRow->addStretch();
    auto* const layout = new QVBoxLayout(this);
    layout->addLayout(modeRow, 0);
    layout->addLayout(mainRow, 1);

    // The curve widget's signals are passed on unchanged, so users of this tool need not know the
    // inner widget.
    connect(m_curveWidget, SIGNAL(editingStarted()), this, SIGNAL(editingStarted()));
    connect(m_curveWidget, SIGNAL(editingFinished()), this, SIGNAL(editingFinished()));
    connect(m_curveWidget, SIGNAL(curveChanged(ClipLookTypes::CurveType, QVector<QPointF>)), this,
            SIGNAL(curveChanged(ClipLookTypes::CurveType, QVector<QPointF>)));
    connect(m_curveWidget,
            SIGNAL(curveDelta(QString, ClipLookTypes::CurveType, QVector<QPointF>, QVector<QPointF>)), this,
            SIGNAL(curveDelta(QString, ClipLookTypes::CurveType, QVector<QPointF>, QVector<QPointF>)));
    connect(m_curveWidget,
            SIGNAL(curveFamilyDelta(QString, ClipLookTypes::CurveFamily, ClipLookTypes::CurveFamily)), this,
            SIGNAL(curveFamilyDelta(QString, ClipLookTypes::CurveFamily, ClipLookTypes::CurveFamily)));
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(HoldMs);
    connect(m_holdTimer, &QTimer::timeout, this, &CurveToolWidget::timerStopped);

    // Comes after rebuild(), which would otherwise replace the loaded presets with factory rows.
    tables.loadPresetsFromPreferences();
    m_curveWidget->setDefaultCurve(tables.default_curve);
}

ClipLookTypes::CurveFamily CurveToolWidget::currentCurves() const
{
    ClipLookTypes::CurveFamily curves;
    for (int type = ClipLookTypes::CurveLuma; type <= ClipLookTypes::CurveBlue; ++type) {
        auto const t = static_cast<ClipLookTypes::CurveType>(type);
        // Fills the family entry in place; going through all four types gives presets a full set,
        // not just the curve on view.
        m_curveWidget->getDataPoints(t, curves[t]);
    }
    return curves;
}

void CurveToolWidget::loadPreset(int index)
{
    if (index >= CurvePresetTables::PresetCount)
        return;
    CurvePresetTables const& tables = CurvePresetTables::instance();
    ClipLookTypes::CurveFamily family;
    // Reset, and also a negative index, straightens the selected curve and hands the other three
    // back as they are. Any other preset supplies all four curves from the tables.
    if (index <= 0) {
        family = currentCurves();
        family[m_selectedType] = tables.linear_preset;
    } else {
        family = tables.family(index);
    }
    // The widget is given the number counted from one: Reset is 1, P1 (index 4) is 5.
    m_curveWidget->setCurveFamily(family, index + 1);
}

void CurveToolWidget::savePreset(int index)
{
    if (index < CurvePresetTables::FirstUserPreset || index >= CurvePresetTables::PresetCount)
        return;
    CurvePresetTables& tables = CurvePresetTables::instance();
    // Order matters: the second call writes what the first has put into the tables.
    tables.store(index, currentCurves());
    tables.savePresetToPreferences(index);
}

void CurveToolWidget::setCurve(const float* values)
{
    setCurve(m_selectedType, values);
}

// Takes ten values, input and output alternating from shadows to highlights, so v[2] and v[3] are
// the darks point. A null pointer stands for the identity curve.
void CurveToolWidget::setCurve(ClipLookTypes::CurveType type, const float* values)
{
    float const* v = values ? values : ClipLookTypes::IdentityCurve;
    {
        // Silences the curve widget, not this one: the two signals below still go out. Numeric
        // fields fed by them may write their rounded positions into the curve, and the calls after
        // them then set the passed values.
        QSignalBlocker const block(m_curveWidget);
        // The numeric fields show one curve at a time, so a change to another type must not reach
        // them.
        if (type == m_selectedType) {
            emit inputsChanged(v[0], v[2], v[4], v[6], v[8]);
            emit outputsChanged(v[1], v[3], v[5], v[7], v[9]);
        }
        m_curveWidget->setInputs(type, v[0], v[2], v[4], v[6], v[8]);
        m_curveWidget->setOutputs(type, v[1], v[3], v[5], v[7], v[9]);
        // Both inputs and outputs have to be in place before this call, or it would work from a
        // half-updated curve.
        m_curveWidget->updateDefaultCurveFromCurrent();
        m_curveWidget->refresh();
    }
}

void CurveToolWidget::setCurve(ClipLookTypes::CurveType type, QVector<QPointF> points)
{
    // Too few points would be read past the end below; points beyond the fifth are ignored.
    if (points.size() < CurveWidget::PointCount) {
        Logger::Instance().log(Logger::LevelSevere,
                               "CurveToolWidget::setCurve: %d points, five needed; ignored",
                               static_cast<int>(points.size()));
        return;
    }
    float values[ClipLookTypes::CurveValueCount];
    for (int i = 0; i < CurveWidget::PointCount; ++i) {
        // Point 1 goes to values[2] and values[3]. Nothing is scaled, so the points must use the
        // same unit as the float overload.
        values[2 * i] = static_cast<float>(points[i].x());
        values[2 * i + 1] = static_cast<float>(points[i].y());
    }
    setCurve(type, values);
}

void CurveToolWidget::pressPresetButton(QWidget* button)
{
    // Kept for timerStopped(), which is called without arguments. Clearing the flag and starting
    // the timer begins a new measurement for every press.
    m_pressedButton = button;
    m_holdElapsed = false;
    m_holdTimer->start();
}

void CurveToolWidget::timerStopped()
{
    // Runs while the button is still down. The animation signals that a user preset is about to be
    // saved; the saving itself waits for the release.
    m_holdElapsed = true;
    if (m_pressedButton && !m_pressedButton->property("fixed").toBool())
        m_curveWidget->animatePoints();
}

void CurveToolWidget::releasePresetButton(int index)
{
    // A timer still running means a short press, which loads. Once it has fired, a user preset is
    // saved, while a fixed one is loaded, as holding has no other meaning there. So a tap on P2
    // loads it, and letting go after HoldMs stores the current curves in it.
    if (m_holdTimer->isActive()) {
        m_holdTimer->stop();
        loadPreset(index);
    } else if (m_holdElapsed) {
        m_holdElapsed = false;
        if (index >= CurvePresetTables::FirstUserPreset)
            savePreset(index);
        else
            loadPreset(index);
    }
    m_pressedButton = nullptr;
}

void CurveToolWidget::onModeComboChanged(int type)
{
    // Checked before the cast, so an id without a curve leaves the selection as it was.
    if (type < ClipLookTypes::CurveLuma || type > ClipLookTypes::CurveBlue)
        return;
    m_selectedType = static_cast<ClipLookTypes::CurveType>(type);
    // Signals stay enabled here, unlike in setCurve(), so whatever the mode switch emits still
    // reaches its listeners.
    m_curveWidget->setBlockUpdate(true);
    m_curveWidget->setActiveCurveMode(m_selectedType);
    m_curveWidget->setBlockUpdate(false);
}

// Index 0 is shadows and 4 is highlights. The step is relative and in the curve widget's own point
// unit, and it is added to a copy that is then written back.
void CurveToolWidget::moveZonePoint(int index, double step, bool alongX)
{
    QVector<QPointF> points;
    m_curveWidget->getDataPoints(m_selectedType, points);
    if (points.size() < CurveWidget::PointCount)
        return;
    if (alongX)
        points[index].rx() += step;
    else
        points[index].ry() += step;
    m_curveWidget->setDataPoints(m_selectedType, points);
    // Needs the moved point to be set already; a vertical move skips this check.
    if (alongX)
        m_curveWidget->checkBounds(points[index], index, 0);
}

void CurveToolWidget::clickModeButton(int offset)
{
    int const count = m_modeGroup->buttons().size();
    // Adding count keeps the dividend from going negative: Luma with offset -1 gives (0 - 1 + 4) %
    // 4 = 3, Blue, and Blue with +1 wraps to 0. This holds for offsets down to -count.
    int const next = (static_cast<int>(m_selectedType) + offset + count) % count;
    // click() emits idClicked, so the switch takes the same way as a mouse click.
    m_modeGroup->button(next)->click();
}

// Tries presets first, then the five zones, then the curve switch; the first match ends the
// search.
void CurveToolWidget::plxActionEventOccurred(PLXActionEvent* event)
{
    if (!event)
        return;
    using H = PLXActionEventHandler;
    int const id = static_cast<int>(event->type());
    bool const pressed = event->pressed;

    // Save action first, load action second; the row number is the preset index.
    int const loads[7][2] = {{H::PLXActionEvent_Curve_Preset1_Save, H::PLXActionEvent_Curve_Preset1_Load},
                             {H::PLXActionEvent_Curve_Preset2_Save, H::PLXActionEvent_Curve_Preset2_Load},
                             {H::PLXActionEvent_Curve_Preset3_Save, H::PLXActionEvent_Curve_Preset3_Load},
                             {H::PLXActionEvent_Curve_Preset4_Save, H::PLXActionEvent_Curve_Preset4_Load},
                             {H::PLXActionEvent_Curve_Preset5_Save, H::PLXActionEvent_Curve_Preset5_Load},
                             {H::PLXActionEvent_Curve_Preset6_Save, H::PLXActionEvent_Curve_Preset6_Load},
                             {H::PLXActionEvent_Curve_Preset7_Save, H::PLXActionEvent_Curve_Preset7_Load}};
    for (int preset = 0; preset < 7; ++preset) {
        if (id != loads[preset][0] && id != loads[preset][1])
            continue;
        // The release of a preset action is used up here, so one press acts once.
        if (!pressed)
            return;
        // The first four save actions apply their preset: only the user presets can be stored.
        if (id == loads[preset][0] && preset >= CurvePresetTables::FirstUserPreset) {
            savePreset(preset);
            // There is no hold timer on this path, so the animation confirms the save directly.
            m_curveWidget->animatePoints();
        } else {
            loadPreset(preset);
        }
        return;
    }

    // Ties the four actions of a point to the signals they raise. Member pointers let one loop
    // serve all five points.
    struct Zone
    {
        int x, y, resetMeta, resetDefault;
        void (CurveToolWidget::*metaSignal)(ClipLookTypes::CurveType);
        void (CurveToolWidget::*defaultSignal)(ClipLookTypes::CurveType);
    };
    // Shadows first: the position in this table is passed to moveZonePoint() as the point index.
    Zone const zones[5] = {
        {H::PLXActionEvent_Curve_Shadows_X, H::PLXActionEvent_Curve_Shadows_Y,
         H::PLXActionEvent_Curve_Shadows_ResetMeta, H::PLXActionEvent_Curve_Shadows_ResetDefault,
         &CurveToolWidget::resetShadowsToMeta, &CurveToolWidget::resetShadowsToDefault},
        {H::PLXActionEvent_Curve_Darks_X, H::PLXActionEvent_Curve_Darks_Y,
         H::PLXActionEvent_Curve_Darks_ResetMeta, H::PLXActionEvent_Curve_Darks_ResetDefault,
         &CurveToolWidget::resetDarksToMeta, &CurveToolWidget::resetDarksToDefault},
        {H::PLXActionEvent_Curve_Midtones_X, H::PLXActionEvent_Curve_Midtones_Y,
         H::PLXActionEvent_Curve_Midtones_ResetMeta, H::PLXActionEvent_Curve_Midtones_ResetDefault,
         &CurveToolWidget::resetMidtonesToMeta, &CurveToolWidget::resetMidtonesToDefault},
        {H::PLXActionEvent_Curve_Lights_X, H::PLXActionEvent_Curve_Lights_Y,
         H::PLXActionEvent_Curve_Lights_ResetMeta, H::PLXActionEvent_Curve_Lights_ResetDefault,
         &CurveToolWidget::resetLightsToMeta, &CurveToolWidget::resetLightsToDefault},
        {H::PLXActionEvent_Curve_Highlights_X, H::PLXActionEvent_Curve_Highlights_Y,
         H::PLXActionEvent_Curve_Highlights_ResetMeta, H::PLXActionEvent_Curve_Highlights_ResetDefault,
         &CurveToolWidget::resetHighlightsToMeta, &CurveToolWidget::resetHighlightsToDefault},
    };
    for (int index = 0; index < 5; ++index) {
        Zone const& zone = zones[index];
        if (id == zone.x) {
            // Moves look at the analog value and not at pressed; the value is a step, not a
            // position.
            moveZonePoint(index, event->analogValue, true);
        } else if (id == zone.y) {
            moveZonePoint(index, event->analogValue, false);
        } else if (id == zone.resetMeta) {
            // A release does nothing but still counts as handled, as the return below is reached
            // either way.
            if (pressed)
                emit(this->*zone.metaSignal)(m_selectedType);
        } else if (id == zone.resetDefault) {
            if (pressed)
                emit(this->*zone.defaultSignal)(m_selectedType);
        } else {
            // Skips the return, so an action that is not this zone's goes on to the next one and
            // finally to the curve switch.
            continue;
        }
        return;
    }

    if (id == H::PLXActionEvent_Curve_Next && pressed)
        clickModeButton(1);
    else if (id == H::PLXActionEvent_Curve_Prev && pressed)
        clickModeButton(-1);
}

// The reset slots add what their sender does not know: the curve type selected at the moment of
// the call. Their names follow the pattern CurveSettingsWidget::connectTo() builds, "onReset" plus
// point and kind, so they cannot be renamed alone.
void CurveToolWidget::onResetHighlightsOutputToMeta()
{
    emit resetHighlightsOutputToMeta(m_selectedType);
}

void CurveToolWidget::onResetLightsOutputToMeta()
{
    emit resetLightsOutputToMeta(m_selectedType);
}

void CurveToolWidget::onResetMidtonesOutputToMeta()
{
    emit resetMidtonesOutputToMeta(m_selectedType);
}

void CurveToolWidget::onResetDarksOutputToMeta()
{
    emit resetDarksOutputToMeta(m_selectedType);
}

void CurveToolWidget::onResetShadowsOutputToMeta()
{
    emit resetShadowsOutputToMeta(m_selectedType);
}

// Input side: the signal names the point's x coordinate alone, as the output slots above name its
// y.
void CurveToolWidget::onResetHighlightsInputToMeta()
{
    emit resetHighlightsInputToMeta(m_selectedType);
}

void CurveToolWidget::onResetLightsInputToMeta()
{
    emit resetLightsInputToMeta(m_selectedType);
}

void CurveToolWidget::onResetMidtonesInputToMeta()
{
    emit resetMidtonesInputToMeta(m_selectedType);
}

void CurveToolWidget::onResetDarksInputToMeta()
{
    emit resetDarksInputToMeta(m_selectedType);
}

void CurveToolWidget::onResetShadowsInputToMeta()
{
    emit resetShadowsInputToMeta(m_selectedType);
}

// Whole-point resets; the control surface raises the same signals directly through the zone table.
void CurveToolWidget::onResetHighlightsToMeta()
{
    emit resetHighlightsToMeta(m_selectedType);
}

void CurveToolWidget::onResetLightsToMeta()
{
    emit resetLightsToMeta(m_selectedType);
}

void CurveToolWidget::onResetMidtonesToMeta()
{
    emit resetMidtonesToMeta(m_selectedType);
}

void CurveToolWidget::onResetDarksToMeta()
{
    emit resetDarksToMeta(m_selectedType);
}

void CurveToolWidget::onResetShadowsToMeta()
{
    emit resetShadowsToMeta(m_selectedType);
}

// The default variants, likewise shared with the zone table; there is no version for a single
// coordinate.
void CurveToolWidget::onResetHighlightsToDefault()
{
    emit resetHighlightsToDefault(m_selectedType);
}

void CurveToolWidget::onResetLightsToDefault()
{
    emit resetLightsToDefault(m_selectedType);
}

void CurveToolWidget::onResetMidtonesToDefault()
{
    emit resetMidtonesToDefault(m_selectedType);
}

void CurveToolWidget::onResetDarksToDefault()
{
    emit resetDarksToDefault(m_selectedType);
}

void CurveToolWidget::onResetShadowsToDefault()
{
    emit resetShadowsToDefault(m_selectedType);
}
