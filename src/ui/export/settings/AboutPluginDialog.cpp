/*
 * Shows a plug-in's details as centred, read-only text, which setData replaces as a whole on each
 * call.
 */
#include "ui/export/settings/AboutPluginDialog.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QTextEdit>
#include <QVBoxLayout>

AboutPluginDialog::AboutPluginDialog(QWidget* parent) : TovaDialog(parent), m_text(new QTextEdit(this))
{
    setWindowTitle(tr("Plugin About"));
    m_text->setObjectName(QStringLiteral("aboutTextEdit"));
    m_text->setReadOnly(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrapMode(QTextOption::WordWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(m_text);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));
    setFixedSize();
}

void AboutPluginDialog::setData(QString const& name, QString const& author, QString const& description,
                                QString const& version)
{
    // The multi-argument arg replaces all places in one pass, so a "%1" inside a plug-in's name
    // stays as it is.
    m_text->setPlainText(QStringLiteral("%1 version %2 \n%3\n%4").arg(name, version, author, description));
    // Alignment applies to the selected paragraphs, so everything is selected first; moving the
    // cursor then drops the selection and returns to the top.
    m_text->selectAll();
    m_text->setAlignment(Qt::AlignCenter);
    m_text->moveCursor(QTextCursor::Start);
}

void AboutPluginDialog::accept()
{
    QDialog::accept();
}
