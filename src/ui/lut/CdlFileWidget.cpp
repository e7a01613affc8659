#include "ui/lut/CdlFileWidget.h"

#include "imaging/core/DemosaicCache.h"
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
        connect(m_enable, &QCheckBox::clicked, this, &CdlFileWidget::onCdlEnabledStateChanged);
    }
    connect(m_ids, qOverload<int>(&QComboBox::currentIndexChanged), this, &CdlFileWidget::onCCIDComboChanged);
}

void CdlFileWidget::connectTo(QObject* model, CdlSliders*, QObject*)
{
    connect(this, SIGNAL(cdlChanged(QVector<float>&,QVector<float>&,QVector<float>&,float)), model,
            SLOT(onCdlChanged(QVector<float>&,QVector<float>&,QVector<float>&,float)));
    connect(this, SIGNAL(cdlEnabledChanged(bool)), model, SLOT(onCdlEnabledChanged(bool)));
}

void CdlFileWidget::loadCdlFile(QString const& path)
{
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
