#pragma once

#include <QDialog>
#include <QList>
#include <QMap>

#include <boost/shared_ptr.hpp>

class ExportJobDescription;

namespace TOVA {
class Clip;
} // namespace TOVA

class QComboBox;

// Picks the target low-pass filter for clips whose filter setting is to be rewritten.
class OLPFDialog : public QDialog
{
    Q_OBJECT
public:
    OLPFDialog(QMap<int, QByteArray> const& targets, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
    // 0 when the list is empty.
    int getSelectedOLPF() const;

    // The filter-fix job for the clips: the target is asked for over the parent, or an error box says why
    // the clips cannot be fixed. Empty when cancelled or refused.
    static boost::shared_ptr<ExportJobDescription> askForFixJob(QList<boost::shared_ptr<TOVA::Clip>> clips,
                                                                QWidget* parent);
    // The error text for a check result of the filter fixer other than "fixable".
    static QString checkFailureText(int check);

private:
    QComboBox* m_targets;
};
