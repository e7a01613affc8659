#pragma once

#include "ui/widgets/TovaDialog.h"

// The prompt before unsaved work is dropped: exec() gives 1 for Save, 2 for Discard, 0 for Cancel.
// The contents are built on each exec(), so the dialog is meant to be run once.
class TovaSaveDiscardCancelDialog : public TovaDialog
{
    Q_OBJECT
public:
    enum
    {
        Discarded = 2
    };

    explicit TovaSaveDiscardCancelDialog(QWidget* parent = nullptr);
    void setText(QString const& text) { m_text = text; }
    void setInformativeText(QString const& text) { m_informativeText = text; }
    int exec() override;

private slots:
    void onDiscard();

private:
    QString m_text;
    QString m_informativeText;
};
