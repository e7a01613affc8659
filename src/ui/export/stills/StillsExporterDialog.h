#pragma once

#include <QDialog>

class StillsExporterWidget;

// The modal form around a second stills exporter widget.
class StillsExporterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit StillsExporterDialog(QWidget* parent = nullptr);

    StillsExporterWidget* getStillsExporterWidget() const { return m_widget; }
    void done(int result) override;

private:
    StillsExporterWidget* m_widget;
};
