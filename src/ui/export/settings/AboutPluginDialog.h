#pragma once

#include "ui/widgets/TovaDialog.h"

class QTextEdit;

// The name, version, author and description of a plug-in.
class AboutPluginDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit AboutPluginDialog(QWidget* parent = nullptr);

    void setData(QString const& name, QString const& author, QString const& description, QString const& version);
    QTextEdit* textView() const { return m_text; }

public slots:
    void accept() override;

private:
    QTextEdit* m_text;
};
