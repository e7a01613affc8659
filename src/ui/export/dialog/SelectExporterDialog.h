#pragma once

#include "export/formats/ExportPreset.h"
#include "ui/widgets/TovaDialog.h"

#include <boost/shared_ptr.hpp>

class PluginManager;
class QLineEdit;
class QTabWidget;
class SelectExporterAudioPage;
class SelectExporterBurnInPage;
class SelectExporterFormatPage;
class SelectExporterFramesPage;
class SelectExporterOptionsPage;

// The export dialog: a preset's settings on five tabs, under the source and preset choosers of the top
// widget; without a top widget it is the preset editor, with a name field instead.
class SelectExporterDialog : public TovaDialog
{
    Q_OBJECT
public:
    SelectExporterDialog(boost::shared_ptr<PluginManager> const& plugins, QWidget* topWidget,
                         QWidget* parent = nullptr);

    // In copy mode the name proposed is the preset's with " Copy" appended.
    void setPreset(ExportPreset const& preset, bool copyMode);
    void getPreset(ExportPreset& preset) const;

    SelectExporterFormatPage* formatPage() const { return m_format; }
    SelectExporterBurnInPage* burnInPage() const { return m_burnIn; }
    SelectExporterAudioPage* audioPage() const { return m_audio; }
    SelectExporterOptionsPage* optionsPage() const { return m_options; }
    SelectExporterFramesPage* framesPage() const { return m_frames; }
    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* nameEdit() const { return m_name; }
    QWidget* topWidget() const { return m_top; }

public slots:
    void setPreset(ExportPresetPtr const& preset);
    void enableBurnInTab(bool enabled);
    void enableAudioTab(bool enabled);
    void enableOptionsTab(bool enabled);
    void enableFramesTab(bool enabled);
    void accept() override;

private:
    SelectExporterFormatPage* m_format;
    SelectExporterBurnInPage* m_burnIn;
    SelectExporterAudioPage* m_audio;
    SelectExporterOptionsPage* m_options;
    SelectExporterFramesPage* m_frames;
    QTabWidget* m_tabs;
    QLineEdit* m_name = nullptr;
    QWidget* m_top;
    boost::shared_ptr<PluginManager> m_plugins;
};
