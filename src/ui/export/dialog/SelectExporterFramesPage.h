#pragma once

#include <QWidget>

class ExportFormat;
class ExportPreset;
class QCheckBox;

// The "Frames" tab: only the frames that carry markers, or only the stills; at most one of the two.
class SelectExporterFramesPage : public QWidget
{
    Q_OBJECT
public:
    explicit SelectExporterFramesPage(QWidget* parent = nullptr);

    void getPreset(ExportPreset& preset) const;
    void setPreset(ExportPreset const& preset);
    void getFormat(ExportFormat&) const {}
    void setFormat(ExportFormat const&) {}
    void updateWidgets() {}

    QCheckBox* markersOnlyBox() const { return m_markersOnly; }
    QCheckBox* stillsOnlyBox() const { return m_stillsOnly; }

public slots:
    void onMarkersOnlyChecked(bool checked);
    void onStillsOnlyChecked(bool checked);

private:
    QCheckBox* m_markersOnly;
    QCheckBox* m_stillsOnly;
};
