/*
 * Shows the name of a clip's creative LUT beside a check box and ties both to a colour model. The
 * model's signals set the name, the error state or the box, and a click on the box goes back as
 * creativeLutEnabled.
 */
#include "ui/grading/imagegrading/CreativeLutWidget.h"

#include "ui/widgets/ReadOnlyFieldKeys.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDir>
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
    ReadOnlyFieldKeys::install(m_name);
    m_name->setAlignment(Qt::AlignLeft);
    m_name->setFixedSize(200, 20);
    m_enable->setChecked(true);
    auto* const layout = new QHBoxLayout(this);
    layout->addWidget(m_name, 2);
    layout->addWidget(m_enable, 0);
    layout->addWidget(TovaWidgetFactory::newLabel(tr("Enable")), 1);
    // Connected after setChecked(true), so the starting state is not announced as an edit.
    connect(m_enable, &QAbstractButton::toggled, this, &CreativeLutWidget::creativeLutEnabled);
}

void CreativeLutWidget::connectTo(QObject* colourModel)
{
    connect(colourModel, SIGNAL(setCreativeLut(QString)), this, SLOT(setCreativeLut(QString)));
    connect(colourModel, SIGNAL(creativeLutUnreadable(QString)), this, SLOT(showUnreadableLut(QString)));
    connect(this, SIGNAL(creativeLutEnabled(bool)), colourModel, SLOT(enableCreativeLut(bool)));
    connect(colourModel, SIGNAL(setEnableCreativeLut(bool)), this, SLOT(setEnableCreativeLut(bool)));
}

void CreativeLutWidget::setCreativeLut(QString const& path)
{
    // baseName stops at the first dot: /luts/film.v2.cube shows as film. An empty path stands for
    // no LUT and still ends in creativeLutSet.
    QString const text = path.isEmpty() ? tr("No File Chosen") : QFileInfo(path).baseName();
    m_name->setText(text);
    m_name->setToolTip(text);
    // Clears the red that showUnreadableLut sets; without this a readable LUT would keep the error
    // colour.
    m_name->setStyleSheet(QString());
    emit creativeLutSet();
}

void CreativeLutWidget::showUnreadableLut(QString const& path)
{
    m_name->setText(tr("%1 (cannot be read)").arg(QFileInfo(path).baseName()));
    m_name->setToolTip(tr("The 3D LUT %1 could not be read, so the clip is shown without it.")
                           .arg(QDir::toNativeSeparators(path)));
    m_name->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(230, 80, 80); }"));
}

void CreativeLutWidget::setEnableCreativeLut(bool enabled)
{
    // Holds back toggled, which would otherwise send the model's own state back to it as
    // creativeLutEnabled.
    QSignalBlocker const block(m_enable);
    m_enable->setChecked(enabled);
}
