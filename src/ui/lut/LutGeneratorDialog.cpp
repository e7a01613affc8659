/*
 * Builds a modal form for an output transform, a cube size and a folder, and passes the accepted
 * choices to LutCreatorHooks. The drop-downs carry a plain number as item data beside the visible
 * name, so selecting and reading go through that number and not through the row. The gamma picker
 * drives the rest: a change is stored in m_settings, and applyEnablingRule reads it back to enable
 * or grey the other controls. The hook creates a fresh dialog for a request, presets it, runs it
 * and copies the values out before it is destroyed.
 */
#include "ui/lut/LutGeneratorDialog.h"

#include "grading/LutCreatorHooks.h"
#include "look/ClipLookTypeConversions.h"
#include "ui/lut/LutEntry.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// These numbers become item data, and registerHooks casts the picked one straight to
// ColorSpaceType, so an entry here must be a number that type knows. The order is free because
// fillSorted sorts by name before adding; the same goes for GammaValues.
constexpr int ColorSpaceValues[] = {1, 106, 5, 1003, 1002, 1004, 1001, 1005, -15};
constexpr int GammaValues[] = {1005, 1004, 1007, 108, 1008, 1001, 1002, 0};
// The one gamma for which the peak nits control is enabled.
constexpr int GammaHdr2084 = 1004;
// Gammas for which tone map and roll-off are greyed out.
constexpr int LogGammas[] = {1006, 1007, 108};
// Unlike the two sorted tables, this one and the two below are added as they stand, so their order
// is the order on screen.
constexpr int ToneMapValues[] = {0, 1, 2, 3};
constexpr int RollOffValues[] = {4, 3, 2, 1, 0};
constexpr int CubeSizes[] = {17, 26, 32, 33, 64, 65};

// Sorted by name here: the alphabetical insertion policy sorts only typed items.
void fillSorted(TovaDropDown* box, std::vector<std::pair<QString, int>> items)
{
    // The vector is taken by value, so sorting leaves the caller's copy alone. A stable sort keeps
    // items whose names compare equal in table order.
    std::stable_sort(items.begin(), items.end(),
                     [](auto const& a, auto const& b) { return compareMenuNames(a.first, b.first) < 0; });
    for (auto const& [name, value] : items)
        box->addItem(name, value);
}

// Selects by stored number. A number the box does not offer leaves the selection as it was: with
// GammaValues loaded and 1005 current, asking for 1006 finds index -1 and 1005 stays.
void selectValue(TovaDropDown* box, int value)
{
    int const index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

TovaDropDown* styledPicker(QWidget* parent)
{
    auto* const box = new TovaDropDown(parent);
    box->setMaximumHeight(20);
    box->setMinimumWidth(200);
    box->setMaxVisibleItems(20);
    box->setContentsMargins(0, 4, 0, 4);
    box->setIconSize(QSize(120, 16));
    return box;
}

// With nothing selected the data is an invalid QVariant and the result is 0, which the gamma, tone
// map and roll-off tables also use as a real value.
int valueOf(TovaDropDown const* box)
{
    return box->currentData().toInt();
}

} // namespace

LutGeneratorDialog::LutGeneratorDialog()
    : TovaDialog(QApplication::desktop())
{
    // Must come before the gamma box is filled, since the box takes its first selection from
    // m_settings.
    m_settings.setGamma(1005);
    setWindowTitle(tr("QLM2 LUT Creator"));

    auto* const transform = new QGroupBox(tr("Output Transform"), this);
    auto* const form = new QFormLayout(transform);
    form->setHorizontalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_colorSpace = new TovaDropDown(transform);
    m_colorSpace->setInsertPolicy(QComboBox::InsertAlphabetically);
    std::vector<std::pair<QString, int>> spaces;
    for (int value : ColorSpaceValues)
        spaces.emplace_back(OutputTransformSettings::getColorSpaceName(value), value);
    fillSorted(m_colorSpace, spaces);
    // Looked up by name, not by number. If no item bears that name, findText gives -1, the box is
    // left without a selection and colorSpace() returns 0.
    m_colorSpace->setCurrentIndex(m_colorSpace->findText(m_settings.getColorSpaceName()));
    form->addRow(tr("Color Space"), m_colorSpace);

    m_gamma = new TovaDropDown(transform);
    m_gamma->setInsertPolicy(QComboBox::InsertAlphabetically);
    std::vector<std::pair<QString, int>> gammas;
    for (int value : GammaValues)
        gammas.emplace_back(OutputTransformSettings::getGammaName(value), value);
    fillSorted(m_gamma, gammas);
    selectValue(m_gamma, m_settings.getGamma());
    // Connected only after the first selection. The slot ends in applyEnablingRule, which uses the
    // nits, tone map and roll-off controls, and those do not exist yet at this point.
    connect(m_gamma, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &LutGeneratorDialog::onGammaComboBoxChanged);
    form->addRow(tr("Gamma Curve"), m_gamma);

    m_hdrPeakNits = new TovaCorrectionControl(SliderTypes::Flat, false, transform);
    m_hdrPeakNits->setRanges(100, 10000, 1, 10000, 1, 1, 0);
    m_hdrPeakNits->setValue(static_cast<float>(m_settings.getHdrPeakNits()));
    auto* const nitsRow = new QHBoxLayout;
    nitsRow->setSpacing(2);
    nitsRow->setContentsMargins(2, 2, 2, 2);
    nitsRow->addWidget(m_hdrPeakNits);
    nitsRow->addWidget(new QLabel(tr("HDR Peak Nits"), transform));
    nitsRow->addStretch();
    // The row is passed as a layout without a label, so it spans both form columns; the label
    // stands to the right of the control instead. The form also takes ownership of the row here.
    form->addRow(nitsRow);

    m_toneMap = styledPicker(transform);
    for (int value : ToneMapValues)
        m_toneMap->addItem(ClipLookTypeConversions::getToneMapText(ClipLookTypes::ToneMapType(value)), value);
    selectValue(m_toneMap, 1);
    form->addRow(tr("Output Tone Map"), m_toneMap);

    m_rollOff = styledPicker(transform);
    for (int value : RollOffValues)
        m_rollOff->addItem(ClipLookTypeConversions::getRollOffText(ClipLookTypes::RollOffType(value)), value);
    {
        // Keeps the box silent while its default is set; signals resume when the block ends.
        QSignalBlocker const block(m_rollOff);
        // The table runs downwards from 4, so value 2 sits at index 2, in the middle of the five
        // entries.
        selectValue(m_rollOff, 2);
    }
    form->addRow(tr("Highlight Roll-Off"), m_rollOff);

    auto* const lutSettings = new QGroupBox(tr("LUT Settings"), this);
    auto* const grid = new QGridLayout(lutSettings);
    auto* const sizeLabel = new QLabel(tr("Cube Size"), lutSettings);
    sizeLabel->setFixedSize(80, 20);
    grid->addWidget(sizeLabel, 0, 0);
    m_cubeSize = new TovaDropDown(lutSettings);
    for (int size : CubeSizes)
        m_cubeSize->addItem(QString::number(size), size);
    // Picks by size, not position: 33 is the fourth entry.
    selectValue(m_cubeSize, 33);
    grid->addWidget(m_cubeSize, 0, 1, 1, 2);
    auto* const locationLabel = new QLabel(tr("File Location"), lutSettings);
    locationLabel->setFixedSize(80, 20);
    grid->addWidget(locationLabel, 1, 0);
    m_location = new QLineEdit(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), lutSettings);
    grid->addWidget(m_location, 1, 1);
    TovaPushButton* const browse = TovaWidgetFactory::newPushButton(tr("Browse"), lutSettings);
    connect(browse, &QPushButton::clicked, this, &LutGeneratorDialog::onBrowseClicked);
    grid->addWidget(browse, 1, 2);

    auto* const layout = new QVBoxLayout(this);
    layout->addWidget(transform);
    layout->addWidget(lutSettings);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));

    // The first gamma was set before the connection, so the slot has not run and the rule is
    // applied by hand. With 1005 the nits control is greyed while tone map and roll-off stay
    // enabled.
    applyEnablingRule();
    TovaDialog::setFixedSize();
}

// Installs two callbacks without captures, so they hold no dialog and may be called at any later
// time. The first returns whether the user accepted; the second shows a message box.
void LutGeneratorDialog::registerHooks()
{
    LutCreatorHooks::setHooks(
        [](ClipLookTypes::ColorSpaceType colorSpace, ClipLookTypes::GammaCurveType gamma, LutCreatorChoice& choice) {
            LutGeneratorDialog dialog;
            // Presets go in before exec() so the user sees them at once. setGamma changes the
            // box's index and thereby runs the gamma slot, which brings the enabled state in line.
            dialog.setColorSpace(colorSpace);
            dialog.setGamma(gamma);
            // On cancel the choice is left untouched, so the caller must look at the return value
            // before using it.
            if (dialog.exec() != QDialog::Accepted)
                return false;
            // Greyed controls are read as well: with a log gamma the choice still carries the tone
            // map and roll-off last shown.
            choice.colorSpace = ClipLookTypes::ColorSpaceType(dialog.colorSpace());
            choice.gamma = ClipLookTypes::GammaCurveType(dialog.gamma());
            choice.toneMap = ClipLookTypes::ToneMapType(dialog.toneMap());
            choice.rollOff = ClipLookTypes::RollOffType(dialog.rollOff());
            choice.hdrPeakNits = dialog.hdrPeakNits();
            choice.cubeSize = dialog.cubeSize();
            choice.location = dialog.location();
            choice.title = dialog.windowTitle();
            return true;
        },
        [](QString const& text, QString const& title) { TovaWidgetFactory::showMessageBox(text, title); });
}

int LutGeneratorDialog::colorSpace() const
{
    return valueOf(m_colorSpace);
}

int LutGeneratorDialog::gamma() const
{
    return valueOf(m_gamma);
}

int LutGeneratorDialog::toneMap() const
{
    return valueOf(m_toneMap);
}

int LutGeneratorDialog::rollOff() const
{
    return valueOf(m_rollOff);
}

int LutGeneratorDialog::cubeSize() const
{
    return valueOf(m_cubeSize);
}

int LutGeneratorDialog::hdrPeakNits() const
{
    // The control works in floats; the cast drops any fraction, so 999.9 would become 999.
    return static_cast<int>(m_hdrPeakNits->value());
}

QString LutGeneratorDialog::location() const
{
    return m_location->text();
}

void LutGeneratorDialog::setColorSpace(ClipLookTypes::ColorSpaceType colorSpace)
{
    selectValue(m_colorSpace, int(colorSpace));
}

void LutGeneratorDialog::setGamma(ClipLookTypes::GammaCurveType gamma)
{
    selectValue(m_gamma, int(gamma));
}

void LutGeneratorDialog::onGammaComboBoxChanged(int index)
{
    // m_settings has to be updated first, because applyEnablingRule reads the gamma from there and
    // not from the box.
    m_settings.setGamma(m_gamma->itemData(index).toInt());
    applyEnablingRule();
}

// Derives three enabled states from the stored gamma. For 1004 all three controls are enabled; for
// 1007 or 108 all three are greyed; for 1005 only the nits control is greyed. Values are kept
// while a control is disabled.
void LutGeneratorDialog::applyEnablingRule()
{
    int const gamma = m_settings.getGamma();
    m_hdrPeakNits->setEnabled(gamma == GammaHdr2084);
    bool const log = std::find(std::begin(LogGammas), std::end(LogGammas), gamma) != std::end(LogGammas);
    m_toneMap->setEnabled(!log);
    m_rollOff->setEnabled(!log);
}

void LutGeneratorDialog::onBrowseClicked()
{
    QString const folder =
        TovaWidgetFactory::getExistingDirectory(this, tr("Select LUT Directory"), m_location->text());
    // An empty result means no folder was chosen, so the text already in the field is kept.
    if (!folder.isEmpty())
        m_location->setText(folder);
}
