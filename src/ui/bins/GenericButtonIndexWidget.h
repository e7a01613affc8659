#pragma once

#include <QWidget>

class TovaPushButton;

// A row widget for list entries: one caption-less button at the right end. Its user sets icon, tool tip
// and click handling.
class GenericButtonIndexWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GenericButtonIndexWidget(QWidget* parent = nullptr);
    TovaPushButton* getButton() const { return m_button; }

private:
    TovaPushButton* m_button;
};
