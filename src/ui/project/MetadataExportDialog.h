#pragma once

#include "ui/project/MetadataExportSettings.h"
#include "ui/widgets/TovaDialog.h"

#include <boost/shared_ptr.hpp>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Asks for the output file, the format and whether a header line is wanted.
class MetadataExportDialog : public TovaDialog
{
    Q_OBJECT
public:
    MetadataExportDialog(MetadataExportSettingsPtr settings, QWidget* parent = nullptr);
    ~MetadataExportDialog() override;

    void updateOutputPath(QString const& path);
    QString outputPath() const;

public slots:
    void accept() override;
    void showChangeDir();

private:
    struct Private;
    boost::shared_ptr<Private> d;
};
