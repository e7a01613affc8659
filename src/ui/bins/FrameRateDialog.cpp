/*
 * Fills a combo box with frame rates in ascending order and turns the selected entry back into a
 * numerator and denominator. Each entry carries a preset id as item data; id 0 marks an entry
 * without a preset, which is resolved from exact values stored with it or else from its text.
 * loadFrameRates runs in the constructor after the signal is connected, so adding and selecting
 * entries already drives onFrameRatePresetChanged, which overwrites the two fields the list is
 * built from.
 */
#include "ui/bins/FrameRateDialog.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

struct Preset
{
    int id;
    unsigned int numerator;
    unsigned int denominator;
};

Preset const presets[] = {
    {1, 24000, 1001}, {2, 24000, 1000}, {3, 25000, 1000},  {4, 30000, 1001},  {5, 30000, 1000},  {6, 48000, 1001},
    {7, 48000, 1000}, {8, 50000, 1000}, {9, 60000, 1001}, {10, 60000, 1000}, {11, 72000, 1001}, {12, 72000, 1000},
};

// Leaves out id 8, so 50 appears in the short list only when it is the current rate.
// loadFrameRates dereferences presetById for these ids without a check, so each must exist in the
// table above.
int const standardIds[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12};

Preset const* presetById(int id)
{
    for (Preset const& preset : presets)
        if (preset.id == id)
            return &preset;
    return nullptr;
}

// Compares the pair, not the ratio: 24000/1000 gives 2, while 24/1 gives 0.
int presetId(unsigned int numerator, unsigned int denominator)
{
    for (Preset const& preset : presets)
        if (preset.numerator == numerator && preset.denominator == denominator)
            return preset.id;
    return 0;
}

// The entry of the clip's own rate keeps that exact rate, which its text alone cannot give back.
constexpr int ExactNumeratorRole = Qt::UserRole + 1;
constexpr int ExactDenominatorRole = Qt::UserRole + 2;

} // namespace

FrameRateDialog::FrameRateDialog(TOVA::framerate_t const& current, QWidget* parent, Qt::WindowFlags flags)
    : TovaDialog(parent, flags), m_numerator(static_cast<unsigned int>(current.numerator)),
      m_denominator(static_cast<unsigned int>(current.denominator)), m_rates(new QComboBox)
{
    bool const fullList = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    connect(m_rates, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FrameRateDialog::onFrameRatePresetChanged);
    loadFrameRates(fullList);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("New Frame Rate:")));
    layout->addWidget(m_rates);
    auto* note = new QVBoxLayout;
    note->setContentsMargins(0, 12, 0, 12);
    note->addWidget(new QLabel(tr("Note: Embedded K7Q audio will be disabled")));
    layout->addLayout(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
    layout->addLayout(buttons);
}

QString FrameRateDialog::getFrameRateString(float rate)
{
    QString text = QStringLiteral("%1").arg(rate, 0, 'f', 3);
    // Three decimals guarantee a point in a finite rate, so the loop stops there and keeps the
    // zeros of whole numbers: 50.000 becomes "50." and then 50, not 5.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString FrameRateDialog::getFrameRateString(TOVA::framerate_t const& rate)
{
    return getFrameRateString(getFrameRate(rate));
}

QString FrameRateDialog::getFrameRateString(unsigned long numerator, unsigned long denominator)
{
    return getFrameRateString(getFrameRate(numerator, denominator));
}

float FrameRateDialog::getFrameRate(unsigned long numerator, unsigned long denominator)
{
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

float FrameRateDialog::getFrameRate(TOVA::framerate_t const& rate)
{
    return getFrameRate(static_cast<unsigned long>(rate.numerator), static_cast<unsigned long>(rate.denominator));
}

float FrameRateDialog::getFrameRate(QString const& text, unsigned long& numerator, unsigned long& denominator)
{
    float const value = text.toFloat();
    if (text.contains(QLatin1Char('.'))) {
        // A 1001 rate lies just under a whole number, so adding one and truncating finds it: 29.97
        // gives 30.97, then 30, hence 30000/1001.
        numerator = static_cast<unsigned long>(value + 1.0f) * 1000;
        denominator = 1001;
    } else {
        numerator = static_cast<unsigned long>(value) * 1000;
        denominator = 1000;
    }
    return value;
}

void FrameRateDialog::loadFrameRates(bool fullList)
{
    struct Entry
    {
        float value;
        QString text;
        int id;
    };
    std::vector<Entry> entries;
    if (fullList) {
        // Taking 1001 before 1000 for each n keeps the list ascending, as the insertion below
        // expects: 23.976, 24, 24.975, 25.
        for (unsigned int n = 1; n <= 200; ++n)
            for (unsigned int denominator : {1001u, 1000u})
                entries.push_back({getFrameRate(n * 1000, denominator), getFrameRateString(n * 1000, denominator),
                                   presetId(n * 1000, denominator)});
    } else {
        for (int id : standardIds) {
            QString const text = getFrameRateString(presetById(id)->numerator, presetById(id)->denominator);
            entries.push_back({text.toFloat(), text, id});
        }
    }

    // The fields hold the low 32 bits of the given rate.
    unsigned int const currentNumerator = m_numerator;
    // Both are copied before the first addItem, which makes that entry current and lets the slot
    // overwrite the fields.
    unsigned int const currentDenominator = m_denominator;
    float const currentValue = getFrameRate(currentNumerator, currentDenominator);
    QString const currentText = getFrameRateString(currentValue);
    auto addCurrent = [&] {
        m_rates->addItem(currentText, 0);
        int const row = m_rates->count() - 1;
        m_rates->setItemData(row, currentNumerator,
                             ExactNumeratorRole);
        m_rates->setItemData(row, currentDenominator,
                             ExactDenominatorRole);
    };
    bool placed = false;
    // The current rate goes in before the first larger entry, unless an entry with the same text
    // is reached first. For 50/1 in the short list, 59.94 is the first larger one, so 50 lands
    // between 48 and 59.94.
    for (Entry const& entry : entries) {
        if (!placed) {
            if (entry.value > currentValue) {
                addCurrent();
                placed = true;
            } else if (entry.text == currentText) {
                placed = true;
            }
        }
        m_rates->addItem(entry.text, entry.id);
    }
    if (!placed)
        addCurrent();
    // findText returns the first match. In the full list a rate like 23976/1000 sits just before
    // the listed 23.976 with the same text, so the exact entry wins.
    m_rates->setCurrentIndex(m_rates->findText(currentText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The first entry became current before its exact rate was attached; read the selection once more.
    onFrameRatePresetChanged(m_rates->currentIndex());
}

void FrameRateDialog::onFrameRatePresetChanged(int index)
{
    if (index < 0)
        return;
    int const id = m_rates->itemData(index).toInt();
    if (id == 0) {
        QVariant const exactNumerator = m_rates->itemData(index, ExactNumeratorRole);
        if (exactNumerator.isValid()) {
            m_numerator = exactNumerator.toUInt();
            m_denominator = m_rates->itemData(index, ExactDenominatorRole).toUInt();
            return;
        }
        // Full-list rates without a preset carry no exact values, so their text is parsed: 119.88
        // gives 120000/1001 and 15 gives 15000/1000.
        unsigned long numerator = 0;
        unsigned long denominator = 0;
        getFrameRate(m_rates->itemText(index), numerator, denominator);
        m_numerator = static_cast<unsigned int>(numerator);
        m_denominator = static_cast<unsigned int>(denominator);
    } else if (Preset const* const preset = presetById(id)) {
        m_numerator = preset->numerator;
        m_denominator = preset->denominator;
    }
}
