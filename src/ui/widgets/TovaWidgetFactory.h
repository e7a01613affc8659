#pragma once

#include <QString>

class QPushButton;
class QWidget;

// Makes the application's styled controls and dialogs.
class TovaWidgetFactory
{
public:
    static QPushButton* newPushButton(QString const& text, QWidget* parent = nullptr);
    // The save dialog (asking before replacing a file); options are QFileDialog::Option bits. Empty when
    // the user cancels.
    static QString getSaveFileName(QString const& caption, QString const& directory, QString const& filter,
                                   QString* selectedFilter = nullptr, int options = 0);
};
