/*
 * Builds and runs a group box that edits one set of output transform settings, held in m_settings.
 * Menu and slider handlers read the controls into m_settings and then call updateWidgets, which
 * enables what applies and announces a pending change. In the other direction, SetSettings and the
 * choice of a saved entry copy into m_settings, and setGuiFromSettings shows the result. The
 * counter m_updating makes the menu handlers return while code fills or selects entries. Menus
 * have to be filled for the wanted format before SetSettings, which refuses values they do not
 * offer.
 */
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"

#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString qlm2Tooltip()
{
    return QObject::tr("Applies only in QLM2 mode, to clips that aren't bypassing QLM2 Output Transform");
}

// Lower-cased code unit by code unit, a prefix first.
bool nameLess(QString const& a, QString const& b)
{
    // Digits compare as characters, not as numbers: "Rec.2020" sorts before "rec.709" because '2'
    // comes before '7', whatever the case of the letters. "Log" sorts before "LogC" because the
    // shared part is equal and the shorter one wins.
    int const n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        QChar const x = a.at(i).toLower();
        QChar const y = b.at(i).toLower();
        if (x != y)
            return x.unicode() < y.unicode();
    }
    return a.size() < b.size();
}

// Raises the box's updating counter for one scope.
class Updating
{
public:
    // A counter and not a flag, because scopes nest: SetMenuOptions raises it to 1, fillMenu to 2
    // and back to 1, and the handlers stay quiet until the outer scope ends at 0.
    explicit Updating(int& counter) : m_counter(counter) { ++m_counter; }
    ~Updating() { --m_counter; }
    // A copy would lower the counter a second time without having raised it.
    Updating(Updating const&) = delete;
    Updating& operator=(Updating const&) = delete;

private:
    int& m_counter;
};

} // namespace

// The order here does not show in the menu, since fillMenu sorts by name. The final -1 ends the
// list, while -15 is an ordinary entry.
int const TovaOutputTransformSettingsGroupBox::defaultColorSpaceMenuItems[] = {1,    106,  5,    1003, 1002,
                                                                               1004, 1001, 1005, -15,  -1};
// 0 is a real entry here, so a list can end at -1 alone.
int const TovaOutputTransformSettingsGroupBox::defaultGammaMenuItems[] = {1005, 1004, 1007, 108, 0,
                                                                          1008, 1001, 1002, -1};

// m_updating starts at 1, so the menu handlers do nothing until the last line. A check box needs
// the form layout, because setCheckable is called in layOut; checkable without formLayout is
// therefore dropped. The checked argument also decides whether the box starts enabled, with or
// without a check box.
TovaOutputTransformSettingsGroupBox::TovaOutputTransformSettingsGroupBox(
    bool hdrPeakControl, bool midGreyControl, bool checkable, bool checked, bool labelLeftOfMenus,
    bool labelBeforeSliders, bool formLayout, QSize iconSize, int maxHeight, int minWidth,
    QString const& title, QString const& savedSettingsLabel, QWidget* parent)
    : QGroupBox(title, parent), m_savedLabelText(savedSettingsLabel), m_iconSize(iconSize),
      m_maxHeight(maxHeight), m_minWidth(minWidth), m_hdrPeakControl(hdrPeakControl),
      m_midGreyControl(midGreyControl), m_checkable(checkable && formLayout), m_checked(checked),
      m_labelLeftOfMenus(labelLeftOfMenus), m_labelBeforeSliders(labelBeforeSliders), m_formLayout(formLayout)
{
    if (title.isEmpty())
        hide();
    // Width and height fall back separately: a size of 0 by 24 becomes 160 by 24.
    if (m_iconSize.width() <= 0)
        m_iconSize.setWidth(160);
    if (m_iconSize.height() <= 0)
        m_iconSize.setHeight(16);
    // Here just 0 asks for the default, unlike the icon size above.
    if (m_maxHeight == 0)
        m_maxHeight = 20;
    if (m_minWidth == 0)
        m_minWidth = 180;

    m_colorSpace = newDropDown();
    // Filling before connecting means the first selection reaches no handler; it comes from the
    // newly built m_settings.
    fillMenu(m_colorSpace, nullptr, true, false);
    connect(m_colorSpace, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovaOutputTransformSettingsGroupBox::onColorSpaceComboBoxChanged);
    m_colorSpaceLabel = new QLabel(tr("Color Space:"), this);
    m_colorSpaceLabel->setToolTip(qlm2Tooltip());

    m_gamma = newDropDown();
    fillMenu(m_gamma, nullptr, false, false);
    connect(m_gamma, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovaOutputTransformSettingsGroupBox::onGammaCurveComboBoxChanged);
    m_gammaLabel = new QLabel(tr("Gamma Curve:"), this);
    m_gammaLabel->setToolTip(qlm2Tooltip());

    if (m_midGreyControl) {
        m_midGrey = newSliderControl(1, 100, 1.0, 100.0);
        connect(m_midGrey, &TovaCorrectionControl::valueChanged, this,
                &TovaOutputTransformSettingsGroupBox::onMidGreyNitsPercentChanged);
        m_midGreyLabel = new QLabel(tr("Mid Grey Percent:"), this);
        m_midGreyLabel->setToolTip(qlm2Tooltip());
    }
    if (m_hdrPeakControl) {
        // The spin box takes values below the slider's range.
        m_hdrPeak = newSliderControl(100, 10000, 1.0, 10000.0);
        connect(m_hdrPeak, &TovaCorrectionControl::valueChanged, this,
                &TovaOutputTransformSettingsGroupBox::onHdrPeakNitsChanged);
        m_hdrPeakLabel = new QLabel(tr("HDR Peak Nits:"), this);
        m_hdrPeakLabel->setToolTip(qlm2Tooltip());
    }
    if (!m_savedLabelText.isEmpty())
        buildSavedSettings();
    if (m_formLayout)
        layOut();

    // Nobody outside can be connected yet, so the signals this sends reach no listener; its use
    // here is to bring the controls in line with m_settings.
    setGuiFromSettings();
    updateWidgets();
    setChecked(m_checked);
    setEnabled(m_checked);
    // Ends the quiet period that began with the member's initial 1; from here on a menu choice by
    // the user is read into m_settings.
    m_updating = 0;
}

TovaDropDown* TovaOutputTransformSettingsGroupBox::newDropDown()
{
    auto* box = new TovaDropDown(this);
    box->setMaximumHeight(m_maxHeight);
    box->setMinimumWidth(m_minWidth);
    box->setMaxVisibleItems(20);
    box->setContentsMargins(0, 4, 0, 4);
    box->setIconSize(m_iconSize);
    // In QComboBox this policy governs text the user types in, not addItem, so fillMenu has to do
    // its own sorting.
    box->setInsertPolicy(QComboBox::InsertAlphabetically);
    box->setToolTip(qlm2Tooltip());
    return box;
}

// The slider's travel and the accepted values are separate ranges. The HDR peak uses 100 to 10000
// for the slider but accepts values from 1, so 50 can be entered though the slider cannot reach
// it.
TovaCorrectionControl* TovaOutputTransformSettingsGroupBox::newSliderControl(int sliderMin, int sliderMax,
                                                                             double valueMin, double valueMax)
{
    auto* control = new TovaCorrectionControl(SliderTypes::Flat, false, this);
    control->setRanges(sliderMin, sliderMax, valueMin, valueMax, 1.0, 1.0, 0);
    return control;
}

// Runs when a label text was given. Otherwise these pointers stay null, which updateWidgets,
// SetSavedSettings and refreshSavedSettingsComboBox test for.
void TovaOutputTransformSettingsGroupBox::buildSavedSettings()
{
    m_savedContainer = new QWidget(this);
    m_savedCombo = new QComboBox(m_savedContainer);
    m_savedCombo->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_deleteButton = new QPushButton(QStringLiteral("-"), m_savedContainer);
    m_deleteButton->setEnabled(false);
    m_addButton = new QPushButton(QStringLiteral("+"), m_savedContainer);
    // Both buttons get the width of the wider caption plus 7: captions of 9 and 5 pixels give two
    // buttons of 16.
    int const width = std::max(m_addButton->fontMetrics().boundingRect(QStringLiteral("+")).width(),
                               m_deleteButton->fontMetrics().boundingRect(QStringLiteral("-")).width()) +
                      7;
    for (QPushButton* button : {m_addButton, m_deleteButton}) {
        button->setMinimumWidth(width);
        button->setMaximumWidth(width);
        // Narrower than the style's padding: the caption gets the whole face.
        button->setProperty("fixedCaption", true);
    }
    auto* row = new QHBoxLayout(m_savedContainer);
    row->setSpacing(2);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(m_savedCombo, 2);
    row->addWidget(m_addButton);
    row->addWidget(m_deleteButton);
    m_savedContainer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_savedContainer->setContentsMargins(0, 0, 0, 0);
    connect(m_deleteButton, &QPushButton::released, this,
            &TovaOutputTransformSettingsGroupBox::onSavedSettingsDeleteButtonClicked);
    connect(m_addButton, &QPushButton::released, this,
            &TovaOutputTransformSettingsGroupBox::onSavedSettingsAddButtonClicked);
    connect(m_savedCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovaOutputTransformSettingsGroupBox::onSavedSettingsComboBoxChanged);
    // The UTF-8 buffer is a temporary that lives to the end of this statement, so tr has to be
    // called within it.
    m_savedLabel = new QLabel(tr(m_savedLabelText.toUtf8().constData()), this);
}

// Without this step the controls are children of the box but in no layout, and have to be placed
// through the getters.
void TovaOutputTransformSettingsGroupBox::layOut()
{
    setCheckable(m_checkable);
    // QGroupBox sends clicked for a user's click and not for setChecked, so setting the state from
    // code does not run onOutputTransformEnabled.
    if (m_checkable)
        connect(this, &QGroupBox::clicked, this,
                &TovaOutputTransformSettingsGroupBox::onOutputTransformEnabled);
    auto* form = new QFormLayout(this);
    form->setHorizontalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    if (m_labelLeftOfMenus) {
        form->addRow(m_colorSpaceLabel, m_colorSpace);
        form->addRow(m_gammaLabel, m_gamma);
    } else {
        form->addRow(m_colorSpace, m_colorSpaceLabel);
        form->addRow(m_gamma, m_gammaLabel);
    }
    // Puts label and slider into one container that spans both form columns. The control and the
    // trailing stretch both have factor 1, so they share the spare width.
    auto sliderRow = [this, form](QLabel* label, QWidget* control) {
        auto* container = new QWidget(this);
        auto* row = new QHBoxLayout(container);
        row->setSpacing(2);
        row->setContentsMargins(2, 2, 2, 2);
        if (m_labelBeforeSliders) {
            row->addWidget(label);
            row->addWidget(control, 1);
        } else {
            row->addWidget(control, 1);
            row->addWidget(label);
        }
        row->addStretch(1);
        container->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        container->setContentsMargins(0, 0, 0, 0);
        form->addRow(container);
    };
    if (m_midGrey)
        sliderRow(m_midGreyLabel, m_midGrey);
    if (m_hdrPeak)
        sliderRow(m_hdrPeakLabel, m_hdrPeak);
    if (!m_savedLabelText.isEmpty())
        form->addRow(m_savedLabel, m_savedContainer);
}

// Replaces or extends a menu from a list ended by -1, then selects the entry for the current
// settings. When appending, the new entries are sorted among themselves and follow the old ones;
// duplicates are not filtered out.
void TovaOutputTransformSettingsGroupBox::fillMenu(TovaDropDown* box, int const* items, bool colorSpace,
                                                   bool append)
{
    if (!box)
        return;
    // clear and the first addItem both move the current index. Without the guard, the menu handler
    // would take that passing entry for a user's choice and overwrite the setting.
    Updating const updating(m_updating);
    if (!append)
        box->clear();
    if (!items)
        items = colorSpace ? defaultColorSpaceMenuItems : defaultGammaMenuItems;
    std::vector<std::pair<QString, int>> pairs;
    // Because -1 ends the list, it can never be offered as an entry. A list that starts with -1
    // gives an empty menu.
    for (int const* value = items; *value != -1; ++value) {
        pairs.emplace_back(colorSpace ? OutputTransformSettings::getColorSpaceName(*value)
                                      : OutputTransformSettings::getGammaName(*value),
                           *value);
    }
    // Stable, so values whose names compare equal keep the order of the list.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](auto const& a, auto const& b) { return nameLess(a.first, b.first); });
    for (auto const& [name, value] : pairs)
        box->addItem(name, value);
    // Needed after the refill, since the combo box is now on its first entry and not on the one
    // the settings hold.
    selectValue(box, colorSpace);
}

// Shows the value from m_settings, or changes m_settings when the menu lacks it. With gamma 1008
// set and a menu of 1004 and 1005, the gamma becomes whichever of the two sorts first. The former
// value is not remembered if a later menu offers it again.
void TovaOutputTransformSettingsGroupBox::selectValue(TovaDropDown* box, bool colorSpace)
{
    if (!box)
        return;
    int const value = colorSpace ? m_settings.getColorSpace() : m_settings.getGamma();
    int index = box->findData(value);
    if (index < 0) {
        // An empty menu stands for a format without a transform: -1, none.
        int const fallback = box->count() > 0 ? box->itemData(0).toInt() : -1;
        if (colorSpace)
            m_settings.setColorSpace(fallback);
        else
            m_settings.setGamma(fallback);
        index = box->count() > 0 ? 0 : -1;
    }
    box->setCurrentIndex(index);
}

void TovaOutputTransformSettingsGroupBox::SetColorSpaceMenuOptions(int const* items)
{
    fillMenu(m_colorSpace, items, true, false);
}

void TovaOutputTransformSettingsGroupBox::SetGammaMenuOptions(int const* items)
{
    fillMenu(m_gamma, items, false, false);
}

// The outer guard spans both refills, so no menu handler runs while one menu is new and the other
// still old.
void TovaOutputTransformSettingsGroupBox::SetMenuOptions(int const* colorSpaces, int const* gammas)
{
    Updating const updating(m_updating);
    SetColorSpaceMenuOptions(colorSpaces);
    SetGammaMenuOptions(gammas);
}

void TovaOutputTransformSettingsGroupBox::AddGammaMenuOptions(int const* items)
{
    // The null test has to be here, because fillMenu would take a null list as a request for the
    // default gammas.
    if (!m_gamma || !items)
        return;
    fillMenu(m_gamma, items, false, true);
}

// A format without a transform (its menus empty) takes -1, "none", which the menus cannot show.
bool TovaOutputTransformSettingsGroupBox::validColorSpaceSetting(int colorSpace) const
{
    return m_colorSpace &&
           (m_colorSpace->findData(colorSpace) >= 0 || (colorSpace == -1 && m_colorSpace->count() == 0));
}

bool TovaOutputTransformSettingsGroupBox::validGammaSetting(int gamma) const
{
    return m_gamma && (m_gamma->findData(gamma) >= 0 || (gamma == -1 && m_gamma->count() == 0));
}

// A null pointer counts as invalid, and both values must pass: a known colour space with a gamma
// the menu lacks is refused.
bool TovaOutputTransformSettingsGroupBox::validSettings(OutputTransformSettings const* settings) const
{
    return settings && validColorSpaceSetting(settings->getColorSpace()) &&
           validGammaSetting(settings->getGamma());
}

// The check comes before the copy, so a refused call leaves m_settings as it was. Past this check,
// selectValue finds both values, or an empty menu with -1, and has nothing to replace.
bool TovaOutputTransformSettingsGroupBox::SetSettings(OutputTransformSettings const* settings)
{
    if (!validSettings(settings))
        return false;
    Updating const updating(m_updating);
    m_settings.copy(settings);
    setGuiFromSettings();
    updateWidgets();
    return true;
}

bool TovaOutputTransformSettingsGroupBox::SetSettings(OutputTransformSettings* settings)
{
    return SetSettings(static_cast<OutputTransformSettings const*>(settings));
}

// With an empty menu there is no current entry and the setting stays, which keeps the -1 that
// selectValue stored. Marks a change just when the value differs, so choosing the same entry again
// announces nothing.
void TovaOutputTransformSettingsGroupBox::readColorSpace()
{
    if (!m_colorSpace || m_colorSpace->currentIndex() < 0)
        return;
    int const value = m_colorSpace->currentData().toInt();
    if (value != m_settings.getColorSpace()) {
        m_settings.setColorSpace(value);
        m_changed = true;
    }
}

void TovaOutputTransformSettingsGroupBox::readGamma()
{
    if (!m_gamma || m_gamma->currentIndex() < 0)
        return;
    int const value = m_gamma->currentData().toInt();
    if (value != m_settings.getGamma()) {
        m_settings.setGamma(value);
        m_changed = true;
    }
}

// The cast drops the fraction: a control at 18.9 stores 18.
void TovaOutputTransformSettingsGroupBox::readSliders()
{
    // A box without a control keeps the value it was given (a new transform's 18 % and 10000 nits): a preset
    // edited on a page without the slider keeps the peak its file holds.
    int const midGrey = m_midGrey ? static_cast<int>(m_midGrey->value()) : m_settings.getMidGreyNitsPercent();
    int const peak = m_hdrPeak ? static_cast<int>(m_hdrPeak->value()) : m_settings.getHdrPeakNits();
    if (m_midGrey && midGrey != m_settings.getMidGreyNitsPercent())
        m_changed = true;
    if (m_hdrPeak && peak != m_settings.getHdrPeakNits())
        m_changed = true;
    m_settings.setMidGreyNitsPercent(midGrey);
    m_settings.setHdrPeakNits(peak);
}

// Returns the box's own object, not a copy, so later edits show through the pointer. A difference
// found here sets m_changed, but the signal waits for the next updateWidgets.
OutputTransformSettings* TovaOutputTransformSettingsGroupBox::GetSettings()
{
    readColorSpace();
    readGamma();
    readSliders();
    return &m_settings;
}

void TovaOutputTransformSettingsGroupBox::updateWidgets()
{
    // The mid-grey and peak controls can be used with gamma 1004 alone; with another gamma they
    // are disabled but keep their values.
    bool const hdr = m_settings.getGamma() == 1004;
    if (m_midGrey)
        m_midGrey->setEnabled(hdr);
    if (m_hdrPeak)
        m_hdrPeak->setEnabled(hdr);
    // The entry named exactly "Default" cannot be deleted with the button.
    // refreshSavedSettingsComboBox falls back on that entry.
    if (m_deleteButton)
        m_deleteButton->setEnabled(m_savedCombo->currentText() != QLatin1String("Default"));
    // Cleared before the signal, so a slot that calls back into the box does not send it again.
    if (m_changed) {
        m_changed = false;
        emit outputTransformSettingsChanged();
    }
}

void TovaOutputTransformSettingsGroupBox::setGuiFromSettings()
{
    // Selecting the entries must not run the menu handlers, which would read the menus back while
    // the box is still being brought up to date.
    Updating const updating(m_updating);
    selectValue(m_colorSpace, true);
    selectValue(m_gamma, false);
    // The controls report the value back, which changes nothing.
    if (m_midGrey)
        m_midGrey->setValue(static_cast<float>(m_settings.getMidGreyNitsPercent()));
    if (m_hdrPeak)
        m_hdrPeak->setValue(static_cast<float>(m_settings.getHdrPeakNits()));
    updateWidgets();
    // Sent on each run, whether or not the flag has changed, so listeners should expect repeats.
    emit outputTransformEnabledChanged(m_settings.getOutputTransformEnabled());
}

void TovaOutputTransformSettingsGroupBox::onColorSpaceComboBoxChanged(int)
{
    // While the counter is up the change came from code, and m_settings is already the source of
    // the value.
    if (m_updating > 0)
        return;
    readColorSpace();
    updateWidgets();
}

void TovaOutputTransformSettingsGroupBox::onGammaCurveComboBoxChanged(int)
{
    if (m_updating > 0)
        return;
    readGamma();
    updateWidgets();
}

void TovaOutputTransformSettingsGroupBox::onMidGreyNitsPercentChanged(float)
{
    readSliders();
    updateWidgets();
}

void TovaOutputTransformSettingsGroupBox::onHdrPeakNitsChanged(float)
{
    readSliders();
    updateWidgets();
}

void TovaOutputTransformSettingsGroupBox::onOutputTransformEnabled(bool enabled)
{
    m_settings.setOutputTransformEnabled(enabled);
    setEnabled(enabled);
}

// Changes the look of the box and m_checked, but not the enabled flag in m_settings, which
// onOutputTransformEnabled writes on a user's click.
void TovaOutputTransformSettingsGroupBox::SetOutputTransformEnabled(bool enabled)
{
    m_checked = enabled;
    setChecked(enabled);
    setEnabled(enabled);
}

void TovaOutputTransformSettingsGroupBox::setVisibleWidget(QWidget* widget, bool visible)
{
    // Null is allowed because the optional controls may not have been built.
    if (widget)
        widget->setVisible(visible);
}

// The add and delete buttons are not listed; as children of m_savedContainer they appear and
// vanish with it.
void TovaOutputTransformSettingsGroupBox::setVisibleWidgets(bool visible)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_colorSpace, m_colorSpaceLabel, m_gamma, m_gammaLabel, m_midGrey, m_midGreyLabel, m_hdrPeak,
             m_hdrPeakLabel, m_savedContainer, m_savedLabel, m_savedCombo})
        setVisibleWidget(widget, visible);
}

// Replaces the stored map with copies of the given settings, so the caller keeps its own objects.
// Entries with a null pointer are skipped.
void TovaOutputTransformSettingsGroupBox::SetSavedSettings(
    QMap<QString, OutputTransformSettings*> const& saved)
{
    Updating const updating(m_updating);
    m_saved.clear();
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        if (!it.value())
            continue;
        auto* copy = new OutputTransformSettings(*it.value());
        // A name given twice keeps the last copy; the one it replaces was made here and is ours to free.
        delete m_saved.value(copy->getName(), nullptr);
        // Filed under the name the settings carry, not the key they came with; the menu and its
        // lookups rely on that name.
        m_saved.insert(copy->getName(), copy);
    }
    if (m_savedCombo)
        refreshSavedSettingsComboBox();
    updateWidgets();
}

// Lists the saved names in QMap key order and picks one to show: the name in m_settings, else
// "Default", else the first. It loads nothing, since the guard stops
// onSavedSettingsComboBoxChanged, so the other controls keep their values.
void TovaOutputTransformSettingsGroupBox::refreshSavedSettingsComboBox()
{
    if (!m_savedCombo)
        return;
    Updating const updating(m_updating);
    m_savedCombo->clear();
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
        m_savedCombo->addItem(it.key());
    int index = m_savedCombo->findText(m_settings.getName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = m_savedCombo->findText(QStringLiteral("Default"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = 0;
    // Index 0 does not exist in an empty menu, so -1 is used there.
    m_savedCombo->setCurrentIndex(m_savedCombo->count() > 0 ? index : -1);
    updateWidgets();
}

// Copies the entry into m_settings, so later edits leave the saved one alone. There is no check
// against the menus as in SetSettings; selectValue replaces a value they do not offer, again
// without touching the saved entry.
void TovaOutputTransformSettingsGroupBox::onSavedSettingsComboBoxChanged(int index)
{
    if (m_updating > 0)
        return;
    if (OutputTransformSettings const* chosen = m_saved.value(m_savedCombo->itemText(index), nullptr))
        m_settings.copy(chosen);
    setGuiFromSettings();
}

void TovaOutputTransformSettingsGroupBox::onSavedSettingsDeleteButtonClicked()
{
    QString const name = m_savedCombo->currentText();
    TovaYesNoMessageBox question(tr("Delete saved settings ") + name + QStringLiteral("?"),
                                 tr("Delete saved settings ") + name, this);
    // Deletion goes ahead on the answer 1 alone; closing the question with another result keeps
    // the entry.
    if (question.exec() != 1)
        return;
    Updating const updating(m_updating);
    // take removes the entry from the map and hands back its pointer, or null for an unknown name,
    // which delete accepts.
    delete m_saved.take(name);
    refreshSavedSettingsComboBox();
}

// Asks until the name is usable or the user gives up. A rejected name stays in the variable and is
// offered again for correction, while declining to overwrite ends the whole action.
void TovaOutputTransformSettingsGroupBox::onSavedSettingsAddButtonClicked()
{
    // The anchors make the whole name count: "Night_2" passes, "Night 2" fails on the space.
    static QRegularExpression const allowed(QStringLiteral("(^[a-zA-Z0-9_-]+$)"));
    QString name = m_savedCombo->currentText();
    while (true) {
        bool ok = false;
        name =
            QInputDialog::getText(this, tr("Add Saved Setting"), tr("Name:"), QLineEdit::Normal, name, &ok);
        if (!ok || name.isEmpty())
            return;
        if (!allowed.match(name).hasMatch()) {
            TovaMessageBox(tr("Names can only contain letters, numbers, underscores, and dashes."),
                           tr("Invalid name - ") + name, this)
                .exec();
            continue;
        }
        if (m_saved.contains(name)) {
            TovaYesNoMessageBox question(tr("Saved settings ") + name + tr(" exists, overwrite it?"),
                                         tr("Overwrite saved settings ") + name, this);
            if (question.exec() != 1)
                return;
            // Inserting over the old key would replace the pointer and lose the old object, so it
            // is freed first.
            delete m_saved.take(name);
        }
        // The name is set and the controls are read before the copy is made, so the stored copy
        // carries the same name as its key and the values on show. The refresh below then finds
        // that name and selects the new entry.
        m_settings.setName(name);
        GetSettings();
        m_saved.insert(name, new OutputTransformSettings(m_settings));
        refreshSavedSettingsComboBox();
        setGuiFromSettings();
        updateWidgets();
        return;
    }
}
