#pragma once

#include <QObject>

class QLineEdit;

// Keeps the typing keys a text field ignores while it is read-only: ignored, they would go on to the
// single-key shortcuts of the panels and the window around it (a digit to the viewer's ratings). Owned by
// the field, on the GUI thread.
class ReadOnlyFieldKeys : public QObject
{
    Q_OBJECT
public:
    static void install(QLineEdit* field);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ReadOnlyFieldKeys(QLineEdit* field);
    QLineEdit* m_field;
};
