#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

// Hosts a QML form inside a widget and gives its owner the form's values by property name: read them all,
// write one, hear when one changes. Plug-in settings dialogs describe their forms this way.
class QMLWidget : public QFrame
{
    Q_OBJECT

public:
    QMLWidget(QUrl const& source, QWidget* parent = nullptr);
    // The text is the QML form itself; an empty text leaves the widget without a form.
    QMLWidget(QString const& qmlContent, QWidget* parent = nullptr);
    explicit QMLWidget(QWidget* parent = nullptr);
    ~QMLWidget() override;

    // Replaces the form by one made from the QML text.
    void setQmlContent(QString const& qmlContent);

    void setDeclaredProperties(QList<QString> const& names);
    QList<QString> declaredProperties() const;

    // The declared names with their values, or, with none declared, every property the form's own type
    // declares (not those it inherits). Empty while there is no form.
    QMap<QString, QVariant> getValueMap();
    // Writes a value, then calls the form's init() when it has one.
    void setPropertyValue(QString const& name, QVariant const& value);

signals:
    void onPropertyChanged(QString const& name, QVariant const& value);

private slots:
    void onQmlPropertyChanged(QString const& name);

private:
    class Private;
    std::unique_ptr<Private> d;
};
