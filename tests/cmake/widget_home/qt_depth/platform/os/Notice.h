#pragma once
#include <QErrorMessage>
// QErrorMessage derives from QDialog, which derives from QWidget.
class Notice final : public QErrorMessage
{
};
