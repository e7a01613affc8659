#pragma once

class ExportFormatExporterData;
class QComboBox;
class QString;

// The colour profile choice of the JPEG and TIFF dialogs: "None" with an empty path, then every installed
// profile by description with its path as the value, listed once, at the dialog's first show.
class ColorProfileChoice
{
public:
    explicit ColorProfileChoice(QComboBox* box);

    void listOnce();
    // By name among the items present; an empty name means "None"; a name not there keeps the choice.
    void select(QString const& name);
    // "ProfileName" and "ProfilePath"; "None" and empty before the list exists.
    void write(ExportFormatExporterData& data) const;

    QComboBox* box() const { return m_box; }

private:
    QComboBox* m_box;
    bool m_listed = false;
};
