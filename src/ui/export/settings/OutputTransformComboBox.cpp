/*
 * Keeps a combo box whose rows match the Item numbers, with the ACES row present only while ACES
 * is enabled. Rebuilds go through UpdatePipelineSelectionOptions, which adds or removes rows under
 * m_rebuilding, and setOutputTransformItems then settles the selection. A selection change outside
 * a rebuild ends in onCurrentIndexChanged, which logs it and emits toggled and indexChanged. Since
 * rows and Item values are the same numbers, a new row must keep both in step.
 */
#include "ui/export/settings/OutputTransformComboBox.h"

#include "core/Logger.h"
#include "ui/widgets/TovaWidgetFactory.h"

namespace {

QString const qlm2Tooltip =
    QStringLiteral("Applies only in QLM2 mode, to clips that aren't bypassing QLM2 Output Transform");

} // namespace

OutputTransformComboBox::OutputTransformComboBox(bool acesEnabled, QWidget* parent)
    : QComboBox(parent), m_acesEnabled(acesEnabled)
{
    // Connected before the rows are filled, so the fill runs the slot as well; m_rebuilding keeps
    // those calls to a log line.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OutputTransformComboBox::onCurrentIndexChanged);
    setOutputTransformItems(0);
    setEditable(false);
    if (count() > 0)
        setCurrentIndex(FullItem);
    // The closed box shows its longest choice whole, in a crowded row too.
    TovaWidgetFactory::wholeCaption(this);
}

QString OutputTransformComboBox::itemNumberToText(int number)
{
    switch (number) {
    case PrimaryItem:
        return QStringLiteral("Primary Development Only (ZWG/LogM4P)");
    case FullItem:
        return QStringLiteral("Full Graded (QLM2 Mode)");
    case AcesItem:
        return QStringLiteral("ACES (Gamut Managed)");
    default:
        return {};
    }
}

QString OutputTransformComboBox::itemNumberToMnemonic(int number)
{
    switch (number) {
    case PrimaryItem:
        return QStringLiteral("Primary");
    case FullItem:
        return QStringLiteral("Full");
    case AcesItem:
        return QStringLiteral("ACES");
    default:
        return {};
    }
}

int OutputTransformComboBox::itemMnemonicToNumber(QString const& text)
{
    if (text.compare(QLatin1String("Primary"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return PrimaryItem;
    if (text.compare(QLatin1String("ACES"), Qt::CaseInsensitive) == 0 || text == QLatin1String("2"))
        return AcesItem;
    return FullItem;
}

void OutputTransformComboBox::UpdatePipelineSelectionOptions(bool clear)
{
    // Adding to an empty box or removing the current row changes the current index, and this flag
    // stops such changes from being emitted as a choice. Each way out has to reset it.
    m_rebuilding = true;
    m_cleared = clear;
    if (clear) {
        // The parameter hides the inherited clear(), hence the qualified call.
        QComboBox::clear();
        m_acesIndex = -1;
        m_rebuilding = false;
        return;
    }
    if (count() == 0) {
        for (int number : {PrimaryItem, FullItem}) {
            addItem(itemNumberToText(number), number);
            // The Item number serves as the row here, which holds because the box was empty and
            // PrimaryItem (0) is added before FullItem (1).
            setItemData(number, qlm2Tooltip, Qt::ToolTipRole);
        }
    }
    // m_acesIndex is -1 while the row is absent and 2 once it follows the two fixed rows, so
    // repeated calls don't add a second ACES row.
    if (m_acesEnabled && m_acesIndex <= 1) {
        addItem(itemNumberToText(AcesItem), static_cast<int>(AcesItem));
        setItemData(count() - 1, QString(), Qt::ToolTipRole);
        m_acesIndex = count() - 1;
    } else if (!m_acesEnabled && m_acesIndex != -1) {
        removeItem(m_acesIndex);
        m_acesIndex = -1;
    }
    m_rebuilding = false;
}

void OutputTransformComboBox::setOutputTransformItems(int index)
{
    UpdatePipelineSelectionOptions(m_cleared);
    // An index without a row becomes FullItem. When ACES (2) was selected and its row has just
    // been removed, 2 is no longer below the count of 2, so the choice ends at 1.
    if (index < 0 || index >= count())
        index = FullItem;
    if (count() > 0 && index != currentIndex())
        setCurrentIndex(index);
}

void OutputTransformComboBox::setItem(int index)
{
    if (count() == 0)
        return;
    int const target = index >= 0 && index < count() ? index : static_cast<int>(FullItem);
    if (target != currentIndex())
        setCurrentIndex(target);
}

void OutputTransformComboBox::setItem(QString const& mnemonic)
{
    // ACES has to be enabled before the selection: in a box of two rows setItem(2) would fall back
    // to FullItem.
    if (mnemonic == QLatin1String("ACES")) {
        if (!m_acesEnabled) {
            m_acesEnabled = true;
            setOutputTransformItems(currentIndex());
        }
        UpdatePipelineSelectionOptions(m_cleared);
    }
    setItem(itemMnemonicToNumber(mnemonic));
}

void OutputTransformComboBox::enableAces(bool enabled)
{
    if (enabled == m_acesEnabled)
        return;
    m_acesEnabled = enabled;
    setOutputTransformItems(currentIndex());
}

void OutputTransformComboBox::selectAces(bool select)
{
    if (!m_acesEnabled)
        return;
    if (select) {
        // In a cleared box m_acesIndex is -1, and setItem returns early because there are no rows.
        setItem(m_acesIndex);
    } else if (count() > 0 && m_acesIndex != -1 && currentIndex() == m_acesIndex) {
        // Deselecting moves to FullItem only if ACES is the current row; a choice of PrimaryItem
        // stays.
        setItem(static_cast<int>(FullItem));
    }
}

void OutputTransformComboBox::enableAndSelectAces(bool enable)
{
    // selectAces ignores calls while ACES is disabled, so enabling comes first. With false the row
    // stays in the list and only the selection leaves it.
    enableAces(true);
    selectAces(enable);
}

void OutputTransformComboBox::onCurrentIndexChanged(int index)
{
    Logger::Instance().log(Logger::LevelVerbose,
                           "OTCB:(0x%016llx)   onCurrentIndexChanged: Notified setting %d:%s, Actual setting "
                           "%d:%s (%s) (Displayed:%s)",
                           static_cast<unsigned long long>(reinterpret_cast<quintptr>(this)), index,
                           itemNumberToMnemonic(index).toLocal8Bit().constData(), currentIndex(),
                           getItemMnemonic().toLocal8Bit().constData(),
                           itemText(currentIndex()).toLocal8Bit().constData(),
                           currentText().toLocal8Bit().constData());
    if (m_rebuilding)
        return;
    emit toggled(index == FullItem);
    emit indexChanged(index);
}
