#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QString>

class ExportFormatExporterData;
class QBoxLayout;
class QComboBox;
class QVBoxLayout;

// A check box as exporter data writes it.
inline int flagValue(bool checked)
{
    return checked ? 1 : 0;
}

// The base of the output formats' settings dialogs: the exporter-data text they keep. A text that does not
// parse changes nothing; Cancel keeps the text while the controls keep the user's edits until the next load.
class FormatSettingsDialog : public TovaDialog
{
    Q_OBJECT
public:
    explicit FormatSettingsDialog(QWidget* parent = nullptr);

    virtual void setExporterData(QString const& text) = 0;
    QString getExporterData() const { return m_exporterData; }
    // Stores what the controls show as the exporter data, without asking anything: a format never set up
    // so carries the settings its dialog opens with. False where the controls make no complete setting.
    virtual bool storeShownSettings() = 0;
    // OK stores the settings shown.
    void accept() override;

    // The property as an integer; the fallback when it is missing or no integer, with *present false.
    static int readInt(ExportFormatExporterData const& data, QString const& name, int missing,
                       bool* present = nullptr);
    // Set only when the property is an integer other than 0.
    static bool readFlag(ExportFormatExporterData const& data, QString const& name, bool missing);

protected:
    // Parses the text under the root key; on success keeps it as the stored text.
    bool loadDocument(QString const& text, ExportFormatExporterData& data);
    void storeDocument(ExportFormatExporterData const& data);
    void setStoredText(QString const& text) { m_exporterData = text; }

    // Selects the first item whose value is the given one; false, leaving the choice, when none is.
    static bool selectValue(QComboBox* box, int value);
    static int chosenValue(QComboBox const* box, int none = 0);

    // A row of a label and a control in the dialog's column.
    void addChoiceRow(QString const& label, QWidget* control);
    // The dialog's column with margins 10, ended by the OK/Cancel box and the natural size.
    QVBoxLayout* column();
    void finishLayout();

private:
    QString m_exporterData;
    QVBoxLayout* m_column = nullptr;
};
