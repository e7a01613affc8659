/*
 * Builds an editor of number boxes and ties it to the effect's properties through handlers. An
 * edit in a box goes out on two paths: valueChanged passes the live value to the handler, and
 * valueDelta passes the values before and after. Slope, offset and power come back through their
 * handler's setValue signal, and showGroup() writes them to the boxes with signals blocked, so
 * they do not return as edits. Loading a file fills the id list, and choosing an id sends that
 * correction through the same handlers. initUi() creates the boxes and handlers, so the slots test
 * for null before they use them.
 */
#include "ui/effects/CDLEffectWidget.h"

#include "imaging/core/DemosaicCache.h"
#include "lut/CdlLoadFailure.h"
#include "lut/LUTLoader.h"
#include "ui/effects/EffectSectionHeader.h"
#include "ui/effects/SOPHandler.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

using namespace DynamicEffectsWidgetPrivate;

namespace {

TovaDoubleSpinBox* numberBox(double minimum, double maximum)
{
    auto* box = new TovaDoubleSpinBox(nullptr, true, true);
    box->setRange(minimum, maximum);
    box->setDecimals(2);
    box->setSingleStep(0.01);
    return box;
}

// Matches the key name, not the name shown to the user. An empty pointer means the effect has no
// such property, and initUi() then leaves the matching boxes without a handler.
boost::shared_ptr<ZarnEffectProperty> propertyWithKey(ZarnImageEffectPtr const& effect, QString const& key)
{
    for (boost::shared_ptr<ZarnEffectProperty> const& property : effect->getProperties())
        if (property->getKeyName() == key)
            return property;
    return {};
}

} // namespace

CDLEffectWidget::CDLEffectWidget(QWidget* parent)
    : DynamicEffectsWidget(parent), chooseFile([](QWidget* editor) {
          return TovaWidgetFactory::getOpenFileName(editor, tr("Load CDL"), QString(), QString());
      })
{
}

QWidget* CDLEffectWidget::getTitleBarWidget()
{
    auto* widget = new QWidget;
    widget->setLayout(TovaResetButtons::createTitleBarResetLayout(this, SLOT(onResetCDL())));
    return widget;
}

void CDLEffectWidget::initUi()
{
    // A second pass would create the boxes and handlers again and connect them twice.
    if (isBuilt())
        return;
    // The effect has to be set before the first call: the mark is made ahead of the check below,
    // so a call without an effect leaves an empty layout, and later calls return while the mark
    // stands.
    markBuilt();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 15, 5);
    layout->setSpacing(5);
    ZarnImageEffectPtr const effect = getEffect();
    if (!effect)
        return;

    auto* loadBlock = new QVBoxLayout;
    loadBlock->setSpacing(5);
    auto* loadRow = new QHBoxLayout;
    loadRow->setSpacing(5);
    TovaPushButton* load = TovaWidgetFactory::newPushButton(tr("Load"));
    load->setMinimumSize(60, 20);
    connect(load, &QPushButton::clicked, this, &CDLEffectWidget::onLoadClicked);
    m_ids = new QComboBox;
    m_ids->setMinimumSize(60, 20);
    connect(m_ids, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CDLEffectWidget::onCCIDComboChanged);
    loadRow->addWidget(load);
    loadRow->addStretch(1);
    loadRow->addWidget(new QLabel(tr("ccid:")), 0, Qt::AlignRight);
    loadRow->addWidget(m_ids);
    loadBlock->addLayout(loadRow);

    // Rows follow the order of the Group enum, as do the keys and the row names further down,
    // because the loop index is cast to a Group. Only offset may go below zero.
    double const ranges[3][2] = {{0, 10}, {-1, 1}, {0, 10}};
    char const* const keys[3] = {"cdl_slope", "cdl_offset", "cdl_power"};
    Callback const decode = [this] { emit scheduleDecodeRequested(); };
    Callback const batch = [this] { emit batchUpdateRequested(); };
    for (int g = 0; g < 3; ++g) {
        auto const group = static_cast<Group>(g);
        // The boxes are made even when the effect lacks the property, since the grid below places
        // all nine; such boxes are shown but not connected.
        for (int c = 0; c < 3; ++c)
            m_boxes[g][c] = numberBox(ranges[g][0], ranges[g][1]);
        boost::shared_ptr<ZarnEffectProperty> const property =
            propertyWithKey(effect, QString::fromLatin1(keys[g]));
        if (!property)
            continue;
        auto* handler = new SOPHandler(property->getName(), property->getId(), decode, batch, this);
        m_handlers[g] = handler;
        appendHandler(handler);
        for (int c = 0; c < 3; ++c) {
            TovaDoubleSpinBox* box = m_boxes[g][c];
            // The changed value itself is ignored: the handler takes the whole triple, which
            // onChannelChanged() reads from the boxes.
            connect(box, qOverload<float>(&TovaDoubleSpinBox::valueChanged), this,
                    [this, group](float) { onChannelChanged(group); });
            connect(box, qOverload<double, double>(&TovaDoubleSpinBox::valueDelta), this,
                    [this, group, c](double oldValue, double newValue) {
                        onChannelDelta(group, c, oldValue, newValue);
                    });
        }
        connect(handler, &SOPHandler::setValue, this,
                [this, group](std::vector<float> const& values) { showGroup(group, values); });
    }
    // Made outside the property check for the same reason as the channel boxes: the grid adds it
    // either way.
    m_saturation = numberBox(0, 10);
    if (boost::shared_ptr<ZarnEffectProperty> const property =
            propertyWithKey(effect, QStringLiteral("cdl_saturation"))) {
        m_saturationHandler =
            new FloatHandler(property->getName(), property->getId(), m_saturation, decode, batch, this);
        appendHandler(m_saturationHandler);
        connect(m_saturation, qOverload<float>(&TovaDoubleSpinBox::valueChanged), this,
                &CDLEffectWidget::onSaturationChanged);
        connect(m_saturation, qOverload<double, double>(&TovaDoubleSpinBox::valueDelta), this,
                &CDLEffectWidget::onSaturationValueDelta);
    }

    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    grid->setColumnStretch(4, 1);
    char const* const channels[3] = {"R", "G", "B"};
    char const* const names[3] = {"Slope:", "Offset:", "Power:"};
    // Row 0 and column 0 hold the labels, so group g and channel c sit at row g + 1, column c + 1:
    // the blue box of Offset (g = 1, c = 2) is at row 2, column 3.
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(tr(channels[c])), 0, c + 1, Qt::AlignCenter);
    for (int g = 0; g < 3; ++g) {
        grid->addWidget(new QLabel(tr(names[g])), g + 1, 0, Qt::AlignRight);
        for (int c = 0; c < 3; ++c)
            grid->addWidget(m_boxes[g][c], g + 1, c + 1);
    }
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    grid->addWidget(separator, 4, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Saturation:")), 5, 0, Qt::AlignRight);
    grid->addWidget(m_saturation, 5, 1);

    layout->addLayout(EffectSectionHeader::create(tr("File")));
    layout->addLayout(loadBlock);
    layout->addLayout(EffectSectionHeader::create(tr("Settings")));
    layout->addLayout(grid);
}

// Before initUi() the result is empty, not three zeros, because boxes that do not exist are
// skipped.
std::vector<float> CDLEffectWidget::groupValue(Group group) const
{
    std::vector<float> values;
    for (TovaDoubleSpinBox const* box : m_boxes[group])
        if (box)
            values.push_back(static_cast<float>(box->value()));
    return values;
}

void CDLEffectWidget::showGroup(Group group, std::vector<float> const& values)
{
    // A shorter list changes only the leading channels: two values set R and G and leave B. Values
    // past the third are ignored.
    for (std::size_t c = 0; c < 3 && c < values.size(); ++c) {
        TovaDoubleSpinBox* box = m_boxes[group][c];
        if (!box)
            return;
        // Unblocked, setValue() would emit valueChanged and send a value that came from the
        // property back to the handler as a new edit.
        QSignalBlocker const blocker(box);
        box->setValue(values[c]);
    }
}

void CDLEffectWidget::onSaturationValueChanged(float value)
{
    if (!m_saturation)
        return;
    QSignalBlocker const blocker(m_saturation);
    m_saturation->setValue(value);
}

void CDLEffectWidget::onChannelChanged(Group group)
{
    if (m_handlers[group])
        m_handlers[group]->onWidgetChanged(groupValue(group));
}

void CDLEffectWidget::onChannelDelta(Group group, int channel, double oldValue, double newValue)
{
    if (!m_handlers[group])
        return;
    // The two triples differ only in the edited channel. With slope at 1, 1.2, 1 after green went
    // from 1 to 1.2, the old triple is 1, 1, 1 and the new one 1, 1.2, 1. Both entries are
    // overwritten, so the result does not depend on whether the box already shows the new value.
    std::vector<float> oldValues = groupValue(group);
    std::vector<float> newValues = oldValues;
    oldValues[channel] = static_cast<float>(oldValue);
    newValues[channel] = static_cast<float>(newValue);
    m_handlers[group]->onWidgetDelta(oldValues, newValues);
}

void CDLEffectWidget::onSaturationChanged(float value)
{
    if (m_saturationHandler)
        m_saturationHandler->onWidgetChanged(value);
}

void CDLEffectWidget::onSaturationValueDelta(double oldValue, double newValue)
{
    if (m_saturationHandler)
        m_saturationHandler->onWidgetDelta(oldValue, newValue);
}

// Resets whichever properties have a handler. The loaded corrections and the id list stay, so an
// id can be chosen again afterwards.
void CDLEffectWidget::onResetCDL()
{
    for (SOPHandler* handler : m_handlers)
        if (handler)
            handler->resetValue();
    if (m_saturationHandler)
        m_saturationHandler->resetValue();
}

void CDLEffectWidget::onLoadClicked()
{
    QString const path = chooseFile(this);
    if (path.isEmpty() || !m_ids)
        return;
    boost::shared_ptr<ZarnImageProcessing::CDLCacheStore> store =
        boost::make_shared<ZarnImageProcessing::CDLCacheStore>();
    std::string reason;
    int const code = LUTLoader::loadCDL(store, path.toStdString(), reason);
    // A file that loads without an error but holds no correction is refused too. The earlier
    // corrections and id list are still untouched at this point, so a failed load leaves them
    // usable.
    if (code != LUTLoader::LUTLoaderErrorNone || !store || store->corrections.empty()) {
        TovaWidgetFactory::showMessageBox(cdlLoadFailureText(path, code, QString::fromStdString(reason)),
                                          QStringLiteral("Load CDL"), this);
        return;
    }
    m_corrections = store->corrections;
    {
        // Clearing the list and adding the first id both change the current index; unblocked, that
        // would apply a correction while the list is still being filled.
        QSignalBlocker const blocker(m_ids);
        m_ids->clear();
        // The map is sorted by id as text, so "shot10" is listed before "shot2", and the first
        // entry is not necessarily the first in the file.
        for (auto const& entry : m_corrections)
            m_ids->addItem(QString::fromStdString(entry.first));
    }
    m_ids->setCurrentIndex(0);
    // Called directly because the index is already 0 once the first id was added, so
    // setCurrentIndex(0) emits no signal and the first correction would not be applied.
    onCCIDComboChanged(0);
}

void CDLEffectWidget::applyGroup(Group group, std::vector<float> const& values)
{
    SOPHandler* handler = m_handlers[group];
    if (!handler)
        return;
    // Read before updateWidget() refreshes the boxes; taken later, it would give the new values
    // and the delta would show no change.
    std::vector<float> const before = groupValue(group);
    handler->onWidgetChanged(values);
    handler->updateWidget();
    handler->onWidgetDelta(before, values);
}

void CDLEffectWidget::onCCIDComboChanged(int index)
{
    // An index of -1 means that no id is current, as in an empty list.
    if (!m_ids || index < 0)
        return;
    // Looked up by the text of the entry, not by its position, so the ids in the list must stay
    // exactly the map's keys.
    auto const found = m_corrections.find(m_ids->itemText(index).toStdString());
    if (found == m_corrections.end())
        return;
    ZarnImageProcessing::CDLColorCorrection const& correction = found->second;
    // Each group hands over a delta of its own and saturation adds another, so one choice of an id
    // can produce up to four.
    applyGroup(Slope, {correction.slope[0], correction.slope[1], correction.slope[2]});
    applyGroup(Offset, {correction.offset[0], correction.offset[1], correction.offset[2]});
    applyGroup(Power, {correction.power[0], correction.power[1], correction.power[2]});
    // The handler exists only if the saturation box does, so the box needs no test of its own. The
    // steps keep the order of applyGroup(): old value, live value, refresh, delta.
    if (m_saturationHandler) {
        float const before = static_cast<float>(m_saturation->value());
        m_saturationHandler->onWidgetChanged(correction.saturation);
        m_saturationHandler->updateWidget();
        m_saturationHandler->onWidgetDelta(before, correction.saturation);
    }
}
