/*
 * Builds the plug-in settings XML as a DOM tree and returns it as text. Named elements come first
 * under the root, and the "Fields" list follows them.
 */
#include "ui/export/settings/PluginSettingsDocument.h"

#include <QDomDocument>

namespace PluginSettingsDocument {

QString write(Entries const& elements, Entries const& fields)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("ExportSettings"));
    document.appendChild(root);
    // Values go in as text nodes, so characters such as & and < are escaped on output. The name
    // becomes a tag and must be a valid XML name.
    auto textElement = [&document](QString const& name, QString const& text) {
        QDomElement element = document.createElement(name);
        element.appendChild(document.createTextNode(text));
        return element;
    };
    for (auto const& [name, text] : elements)
        root.appendChild(textElement(name, text));
    QDomElement list = document.createElement(QStringLiteral("Fields"));
    for (auto const& [name, value] : fields) {
        QDomElement field = document.createElement(QStringLiteral("Field"));
        // The field's name is text here and not a tag, so it may hold spaces or other characters
        // that a tag can't.
        field.appendChild(textElement(QStringLiteral("Name"), name));
        field.appendChild(textElement(QStringLiteral("Value"), value));
        list.appendChild(field);
    }
    // Appended even when there are no fields, which leaves an empty "Fields" element.
    root.appendChild(list);
    return document.toString(1);
}

} // namespace PluginSettingsDocument
