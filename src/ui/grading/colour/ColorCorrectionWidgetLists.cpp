// The colour-space and gamma-curve boxes: which items they offer and the pictures of their texts.
#include "ui/grading/colour/ColorCorrectionWidget.h"

#include "core/Logger.h"
#include "look/ClipLookTypeConversions.h"
#include "look/ClipLookTypes.h"
#include "ui/widgets/TovaDropDown.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace ColorCorrectionWidgetItems {

QString colorSpaceText(int value)
{
    return ClipLookTypeConversions::getColorSpaceText(static_cast<ClipLookTypes::ColorSpaceType>(value));
}

QString gammaText(int value)
{
    return ClipLookTypeConversions::getGammaSpaceText(static_cast<ClipLookTypes::GammaCurveType>(value));
}

} // namespace ColorCorrectionWidgetItems

// Replaces the lists only; the boxes keep their items until toggleShowAdvancedControls() refills
// them. Entry false is the short list and true the long one, and each short list is contained in
// its long one.
void ColorCorrectionWidget::setOfferedLists(bool qlm2)
{
    // Items in display order, by whether advanced controls are shown.
    if (qlm2) {
        m_colorSpaceLists[false] = {1, 106, 1003};
        m_colorSpaceLists[true] = {1, 106, 1003, 4, 5, 1002, 1005};
        m_gammaCurveLists[false] = {1005, 1004, 1007};
        m_gammaCurveLists[true] = {1005, 8, 1004, 1007, 1006, 108, 0, 1008, 1001, 1002};
    } else {
        m_colorSpaceLists[false] = {104, 105, 106, 1, 4};
        m_colorSpaceLists[true] = {3, 101, 102, 104, 103, 105, 106, 2, 0, 1, 4, 5, 1002, 1003, 1001};
        m_gammaCurveLists[false] = {112, 108};
        m_gammaCurveLists[true] = {7, 110, 111, 112, 3, 108, 2, 0, 8, 1, 4, 5, 1004, 1005, 1006, 1007};
    }
}

// Paints the text into a fixed 120 by 16 pixel picture, so a longer name is cut off at the right
// edge.
QIcon ColorCorrectionWidget::makeComboBoxIcon(QString const& text, QComboBox const* box, QColor const& color)
{
    QFont font = box->font();
    font.setPixelSize(12);
    font.setFamily(QStringLiteral("Arial"));
    QPixmap pixmap(120, 16);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QFontMetrics const metrics(font);
    // drawText() takes the baseline, not the top: a text 14 pixels high with a descent of 3 is
    // drawn at y = 11.
    int const baseline = metrics.boundingRect(text).height() - metrics.descent();
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(0, baseline, text);
    painter.end();
    return QIcon(pixmap);
}

// The item's text is empty and its name is only in the icon; the enumeration value goes into
// Qt::UserRole, which findData() searches. Values 101 to 105 get the legacy colour, 106 does not.
void ColorCorrectionWidget::addColorSpaceItem(int value)
{
    bool const legacy = value >= 101 && value <= 105;
    QIcon const icon = makeComboBoxIcon(ColorCorrectionWidgetItems::colorSpaceText(value), m_colorSpaceBox,
                                        legacy ? LegacyItemColor : ItemColor);
    m_colorSpaceBox->addItem(icon, QString(), value);
}

// Same scheme as addColorSpaceItem(), with 110 to 112 as the legacy range; 108 gets the normal
// colour.
void ColorCorrectionWidget::addGammaSpaceItem(int value)
{
    bool const legacy = value >= 110 && value <= 112;
    QIcon const icon = makeComboBoxIcon(ColorCorrectionWidgetItems::gammaText(value), m_gammaCurveBox,
                                        legacy ? LegacyItemColor : ItemColor);
    m_gammaCurveBox->addItem(icon, QString(), value);
}

// Works by value in two passes, because removing an item shifts the indices after it. keepIndex
// refers to the box as it is before any removal.
void ColorCorrectionWidget::removeStaleComboBoxItems(QComboBox* box, QList<int> const& allowed, int keepIndex)
{
    QList<int> stale;
    for (int i = 0; i < box->count(); ++i) {
        int const value = box->itemData(i, Qt::UserRole).toInt();
        if (i != keepIndex && !allowed.contains(value))
            stale.append(value);
    }
    for (int value : stale) {
        int const index = box->findData(value, Qt::UserRole);
        if (index >= 0)
            box->removeItem(index);
    }
}

// Selects value even when the box does not offer it. With the short list {104, 105, 106, 1, 4} and
// value 3, the item is appended at index 5, selected and spared by keepIndex; when 104 is set
// later, index 0 is kept and 3 is removed as stale.
void ColorCorrectionWidget::selectComboValue(TovaDropDown* box, QList<int> const& allowed, int value,
                                             bool colorSpaces)
{
    QSignalBlocker const blocker(box);
    int index = box->findData(value, Qt::UserRole);
    if (index < 0) {
        if (colorSpaces)
            addColorSpaceItem(value);
        else
            addGammaSpaceItem(value);
        index = box->findData(value, Qt::UserRole);
    }
    box->setValue(index);
    if (!m_showAdvanced)
        removeStaleComboBoxItems(box, allowed, index);
}

void ColorCorrectionWidget::setColorSpace(int value)
{
    selectComboValue(m_colorSpaceBox, m_colorSpaceLists.value(false), value, true);
}

void ColorCorrectionWidget::setGammaSpace(int value)
{
    selectComboValue(m_gammaCurveBox, m_gammaCurveLists.value(false), value, false);
}

void ColorCorrectionWidget::reportComboChange(TovaDropDown* box, QList<int> const& allowed, int index,
                                              char const* action, QString const& text)
{
    Logger::Instance().submitEvent(AnalyticsEventCategory::UI, action, text.toStdString(), 0);
    if (!m_showAdvanced)
        removeStaleComboBoxItems(box, allowed, index);
}

// Logs the choice and prunes the box; the value itself reaches the controller through the box's
// valueDelta signal. An index of -1 finds no data, which reads as 0.
void ColorCorrectionWidget::onColorSpaceChanged(int index)
{
    int const value = m_colorSpaceBox->itemData(index, Qt::UserRole).toInt();
    reportComboChange(m_colorSpaceBox, m_colorSpaceLists.value(false), index, "Color Space",
                      ColorCorrectionWidgetItems::colorSpaceText(value));
}

void ColorCorrectionWidget::onGammaSpaceChanged(int index)
{
    int const value = m_gammaCurveBox->itemData(index, Qt::UserRole).toInt();
    reportComboChange(m_gammaCurveBox, m_gammaCurveLists.value(false), index, "Gamma Space",
                      ColorCorrectionWidgetItems::gammaText(value));
}

// Refills both boxes for the given state and restores their values, which must be read before
// clear() discards them.
void ColorCorrectionWidget::toggleShowAdvancedControls(bool show)
{
    QSignalBlocker const colorBlocker(m_colorSpaceBox);
    QSignalBlocker const gammaBlocker(m_gammaCurveBox);
    // An empty box's missing current data reads as 0.
    int const colorSpace = m_colorSpaceBox->currentData(Qt::UserRole).toInt();
    int const gamma = m_gammaCurveBox->currentData(Qt::UserRole).toInt();

    m_colorSpaceBox->clear();
    for (int value : m_colorSpaceLists.value(show))
        addColorSpaceItem(value);
    m_gammaCurveBox->clear();
    for (int value : m_gammaCurveLists.value(show))
        addGammaSpaceItem(value);
    // Set before the selections below, because selectComboValue() and reportComboChange() prune
    // the boxes when it is false.
    m_showAdvanced = show;

    setColorSpace(colorSpace);
    // Called directly, since the blocked box sends no signal. The blocker inside setColorSpace()
    // restores the earlier blocked state, so the box is still silent here.
    onColorSpaceChanged(m_colorSpaceBox->currentIndex());
    setGammaSpace(gamma);
    onGammaSpaceChanged(m_gammaCurveBox->currentIndex());
    // Reapplied because in the stills modes the visible sections depend on m_showAdvanced.
    setModeSetting(static_cast<ModeSettings>(m_mode));
}
