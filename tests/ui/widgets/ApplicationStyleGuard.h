#pragma once

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QVariant>

// The application's style as a case found it: windows and cases that put the program's style sheet, palette
// and font on the application do it for good, which would change how the next case paints.
class ApplicationStyleGuard
{
public:
    ApplicationStyleGuard()
        : m_sheet(qApp->styleSheet()), m_palette(QApplication::palette()), m_font(QApplication::font()),
          m_applied(qApp->property(AppliedStyleProperty))
    {
    }
    ~ApplicationStyleGuard()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
        qApp->setProperty(AppliedStyleProperty, m_applied);
    }

private:
    static constexpr char const* AppliedStyleProperty = "tovaApplicationStyle";
    QString m_sheet;
    QPalette m_palette;
    QFont m_font;
    QVariant m_applied;
};
