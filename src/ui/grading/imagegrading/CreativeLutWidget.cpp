#include "ui/grading/imagegrading/CreativeLutWidget.h"

#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

CreativeLutWidget::CreativeLutWidget(QWidget* parent)
    : QWidget(parent), m_name(new QLineEdit(QStringLiteral("Default"))),
      m_enable(new TovaCheckBox(nullptr, true))
{
    m_name->setToolTip(m_name->text());
    m_name->setReadOnly(true);
    m_name->setAlignment(Qt::AlignLeft);
    m_name->setFixedSize(200, 20);
    m_enable->setChecked(true);
    auto* const layout = new QHBoxLayout(this);
    layout->addWidget(m_name, 2);
    layout->addWidget(m_enable, 0);
    layout->addWidget(TovaWidgetFactory::newLabel(tr("Enable")), 1);
    connect(m_enable, &QAbstractButton::toggled, this, &CreativeLutWidget::creativeLutEnabled);
}

void CreativeLutWidget::connectTo(QObject* colourModel)
{
    connect(colourModel, SIGNAL(setCreativeLut(QString)), this, SLOT(setCreativeLut(QString)));
    connect(this, SIGNAL(creativeLutEnabled(bool)), colourModel, SLOT(enableCreativeLut(bool)));
    connect(colourModel, SIGNAL(setEnableCreativeLut(bool)), this, SLOT(setEnableCreativeLut(bool)));
}

void CreativeLutWidget::setCreativeLut(QString const& path)
{
    QString const text = path.isEmpty() ? tr("No File Chosen") : QFileInfo(path).baseName();
    m_name->setText(text);
    m_name->setToolTip(text);
    emit creativeLutSet();
}

void CreativeLutWidget::setEnableCreativeLut(bool enabled)
{
    QSignalBlocker const block(m_enable);
    m_enable->setChecked(enabled);
}
