#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The settings document of a plug-in output: root "ExportSettings", some named elements, then "Fields" of
// "Field" entries, each a "Name" and a "Value".
namespace PluginSettingsDocument {

using Entries = QList<QPair<QString, QString>>;

// Written with an indent of 1; elements and fields in the given order.
QString write(Entries const& elements, Entries const& fields);

} // namespace PluginSettingsDocument
