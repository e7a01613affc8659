#pragma once

#include "export/formats/ExportPreset.h"
#include "ui/widgets/TovaDialog.h"

#include <boost/shared_ptr.hpp>

class PluginManager;
class QLineEdit;

// The preset editor the export tool opens to create, copy and edit presets: for now its name only, the
// rest of the preset kept as it was given.
class SelectExporterDialog : public TovaDialog
{
    Q_OBJECT
public:
    SelectExporterDialog(boost::shared_ptr<PluginManager> const& plugins, bool showSourceChooser,
                         QWidget* parent = nullptr);

    // In copy mode the name proposed is the preset's with " Copy" appended.
    void setPreset(ExportPresetPtr const& preset, bool copyMode);
    // Fills the preset from the dialog.
    void getPreset(ExportPreset& preset) const;

private:
    boost::shared_ptr<PluginManager> m_plugins;
    ExportPresetPtr m_preset;
    QLineEdit* m_name = nullptr;
};
