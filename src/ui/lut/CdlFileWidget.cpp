/*
 * Loads CDL corrections from a file, lists them in a box and sends the chosen one out through
 * cdlChanged. Control runs both ways: a choice in the box goes to the model, and a change of the
 * shown look comes back through followShownCdl, which moves the box with its signals blocked so
 * that nothing is applied again. m_corrections is keyed by id, and each box entry carries its id
 * as item data, so an entry finds its values by id and not by its text.
 */
#include "ui/lut/CdlFileWidget.h"

#include "grading/ColorCorrection.h"
#include "grading/LookSettingsSource.h"
#include "imaging/core/DemosaicCache.h"
#include "look/ClipLookSettings.h"
#include "lut/CdlLoadFailure.h"
#include "lut/LUTLoader.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <boost/make_shared.hpp>

#include <cmath>

// Without a switch: m_enable stays null, so getCdlEnabled answers false and setCdlEnabled only
// notes the state.
CdlFileWidget::CdlFileWidget(QWidget* parent)
    : QWidget(parent)
    , m_ids(new QComboBox(this))
    , m_live(false)
    , m_enabled(false)
{
    build();
}

CdlFileWidget::CdlFileWidget(bool enabled, QWidget* parent)
    : QWidget(parent)
    , m_ids(new QComboBox(this))
    , m_live(true)
    , m_enabled(enabled)
{
    build();
}

void CdlFileWidget::build()
{
    m_ids->setFixedSize(145, 20);
    auto* const row = new QHBoxLayout(this);
    row->addWidget(m_ids);
    row->addWidget(new QLabel(tr("Color Decision"), this));
    if (m_live)
    {
        m_enable = new QCheckBox(tr("Enable"), this);
        m_enable->setChecked(m_enabled);
        row->addWidget(m_enable);
        // Unlike toggled, clicked is not sent by setChecked, so setCdlEnabled can show the model's
        // state without sending it back.
        connect(m_enable, &QCheckBox::clicked, this, &CdlFileWidget::onCdlEnabledStateChanged);
    }
    connect(m_ids, qOverload<int>(&QComboBox::currentIndexChanged), this, &CdlFileWidget::onCCIDComboChanged);
}

void CdlFileWidget::connectTo(QObject* model, CdlSliders*, QObject*)
{
    connect(this, SIGNAL(cdlChanged(QVector<float>&,QVector<float>&,QVector<float>&,float)), model,
            SLOT(onCdlChanged(QVector<float>&,QVector<float>&,QVector<float>&,float)));
    connect(this, SIGNAL(cdlEnabledChanged(bool)), model, SLOT(onCdlEnabledChanged(bool)));
    // An undo, a redo, an edit or another clip shown: the box names what the shown look holds.
    m_source = dynamic_cast<LookSettingsSource*>(model);
    // A model that is no LookSettingsSource still gets the choices, but the box then follows no
    // look.
    if (m_source) {
        connect(model, SIGNAL(colorCorrectionChanged()), this, SLOT(followShownCdl()));
        connect(model, SIGNAL(currentLookChanged(ClipLookSettingsPtr)), this, SLOT(followShownCdl()));
    }
}

bool CdlFileWidget::holds(ClipLookSettings& look, ZarnImageProcessing::CDLColorCorrection const& c)
{
    using LS = ClipLookSettings;
    struct Value
    {
        LS::FloatProperty& (LS::*property)();
        float value;
    } const values[] = {
        {&LS::SlopeRed, c.slope[0]},   {&LS::SlopeGreen, c.slope[1]},   {&LS::SlopeBlue, c.slope[2]},
        {&LS::OffsetRed, c.offset[0]}, {&LS::OffsetGreen, c.offset[1]}, {&LS::OffsetBlue, c.offset[2]},
        {&LS::PowerRed, c.power[0]},   {&LS::PowerGreen, c.power[1]},   {&LS::PowerBlue, c.power[2]},
        {&LS::SaturationCDL, c.saturation},
    };
    for (Value const& v : values) {
        LS::FloatProperty& property = (look.*v.property)();
        // The file's value is first turned into what the look can hold; compared raw, a value the
        // look had to alter could fail to match and leave the box blank right after it was
        // applied.
        if (std::fabs(property.get() - ColorCorrection::heldValue(look, property, v.value)) > 1e-6f)
            return false;
    }
    return true;
}

void CdlFileWidget::followShownCdl()
{
    ClipLookSettingsPtr const look = m_source ? m_source->getLookSettings() : ClipLookSettingsPtr();
    if (!look || m_ids->count() == 0)
        return;
    auto const heldAt = [&](int index) {
        auto const found = m_corrections.find(m_ids->itemData(index).toString().toStdString());
        return found != m_corrections.end() && holds(*look, found->second);
    };
    // The entry chosen stays while the look holds it, even when another entry has the same values.
    int shown = m_ids->currentIndex();
    if (shown < 0 || !heldAt(shown)) {
        shown = -1;
        for (int i = 0; i < m_ids->count() && shown < 0; ++i)
            if (heldAt(i))
                shown = i;
    }
    if (shown == m_ids->currentIndex())
        return;
    // Moving the box to the shown look's entry must not run onCCIDComboChanged, which would send
    // the correction to the model as a new choice. An index of -1 leaves the box blank.
    QSignalBlocker const block(m_ids);
    m_ids->setCurrentIndex(shown);
}

void CdlFileWidget::loadCdlFile(QString const& path)
{
    // An empty path, as a cancelled dialog returns, ends without a message.
    if (path.isEmpty())
        return;
    auto store = boost::make_shared<ZarnImageProcessing::CDLCacheStore>();
    std::string reason;
    int const code = LUTLoader::loadCDL(store, path.toStdString(), reason);
    if (code != LUTLoader::LUTLoaderErrorNone || store->corrections.empty()) {
        // Nothing changes, and the user learns why the grade stayed as it was.
        TovaWidgetFactory::showMessageBox(cdlLoadFailureText(path, code, QString::fromStdString(reason)),
                                          tr("Load CDL"), this);
        return;
    }
    m_corrections = store->corrections;
    {
        // clear and the first addItem can each change the current index; blocked, they apply
        // nothing, and the one call below applies the first entry exactly once. The map orders
        // entries by id, so that is the lowest id and not necessarily the file's first.
        QSignalBlocker const block(m_ids);
        m_ids->clear();
        for (auto const& [id, correction] : m_corrections)
        {
            std::string const& text = correction.description.empty() ? id : correction.description;
            m_ids->addItem(QString::fromStdString(text), QString::fromStdString(id));
        }
        m_ids->setCurrentIndex(0);
    }
    onCCIDComboChanged(0);
}

void CdlFileWidget::onLoadClicked()
{
    loadCdlFile(TovaWidgetFactory::getOpenFileName(this, tr("Load CDL"), QString(),
                                                   tr("CDL Files (*.cdl);;All Files (*.*)")));
}

void CdlFileWidget::onCCIDComboChanged(int index)
{
    if (index < 0 || index >= m_ids->count())
        return;
    auto const found = m_corrections.find(m_ids->itemData(index).toString().toStdString());
    if (found == m_corrections.end())
        return;
    ZarnImageProcessing::CDLColorCorrection const& c = found->second;
    // Receivers get these by non-const reference; the copies keep their changes out of
    // m_corrections.
    QVector<float> power{c.power[0], c.power[1], c.power[2]};
    QVector<float> offset{c.offset[0], c.offset[1], c.offset[2]};
    QVector<float> slope{c.slope[0], c.slope[1], c.slope[2]};
    emit cdlChanged(power, offset, slope, c.saturation);
}

void CdlFileWidget::onResetCDL()
{
    reset();
}

void CdlFileWidget::reset()
{
    // Empties the box without a signal, so the look keeps its grade; followShownCdl then does
    // nothing until another load.
    QSignalBlocker const block(m_ids);
    m_ids->clear();
}

void CdlFileWidget::setCdlEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!m_live)
        return;
    m_enable->setChecked(enabled);
    m_ids->setEnabled(enabled);
}

void CdlFileWidget::onCdlEnabledChanged(bool enabled)
{
    setCdlEnabled(enabled);
}

bool CdlFileWidget::getCdlEnabled() const
{
    return m_enable && m_enable->isChecked();
}

void CdlFileWidget::onCdlEnabledStateChanged(bool checked)
{
    emit cdlEnabledChanged(checked);
}
