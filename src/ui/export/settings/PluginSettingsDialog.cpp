/*
 * Shows a plug-in's QML settings view and turns its values into the exporter data text and back.
 * The constructor borrows an export processor from the manager and asks it for the QML, and the
 * destructor hands the processor back. setExporterData pushes stored values into the view as
 * properties, while accept collects the view's values into a new document. Until accept runs,
 * getExporterData returns the last text that setExporterData took.
 */
#include "ui/export/settings/PluginSettingsDialog.h"

#include "core/Logger.h"
#include "export/formats/ExportFormatExporterData.h"
#include "prefs/PluginManager.h"
#include "ui/export/settings/PluginSettingsDocument.h"
#include "ui/widgets/QMLWidget.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDialogButtonBox>
#include <QDomDocument>
#include <QVBoxLayout>

#include <exception>

namespace {

// These keys are written as elements of their own, in this order; any other view value becomes an
// entry under "Fields".
char const* const namedElements[] = {"OutputDirectory", "BaseFilename", "FrameRate"};

} // namespace

PluginSettingsDialog::PluginSettingsDialog(bool& failed, std::shared_ptr<PluginManager> manager,
                                           QString const& displayName, QString const& pluginId, QWidget* parent)
    : TovaDialog(parent), m_manager(std::move(manager)), m_pluginId(pluginId)
{
    // Without a manager there is no processor and no view, and the destructor has nothing to hand
    // back.
    if (!m_manager)
        return;
    setWindowTitle(tr("%1 Settings").arg(displayName));
    m_processor = m_manager->createExportProcessor(m_pluginId.toStdString());
    if (!m_processor) {
        failed = true;
        return;
    }
    QString const qml = QString::fromStdString(m_processor->getSettingsViewQml());
    // A plug-in may have no settings view. The dialog then stays without a layout, but it keeps
    // the processor until it is destroyed.
    if (qml.isEmpty()) {
        m_hasSettingsView = false;
        return;
    }
    auto* layout = new QVBoxLayout(this);
    m_view = new QMLWidget(qml, this);
    layout->addWidget(m_view);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));
}

PluginSettingsDialog::~PluginSettingsDialog()
{
    if (!m_processor || !m_manager)
        return;
    // A plug-in that fails to take its processor back must not take the program down with it.
    try {
        m_manager->destroyExportProcessor(m_pluginId.toStdString(), m_processor);
    } catch (std::exception const& error) {
        Logger::Instance().log(Logger::LevelError, "Unable to hand the export processor back to plugin %s: %s",
                               m_pluginId.toUtf8().constData(), error.what());
    } catch (...) {
        // A plug-in can throw something that isn't a std::exception; there is no message to log
        // then.
        Logger::Instance().log(Logger::LevelError, "Unable to hand the export processor back to plugin %s",
                               m_pluginId.toUtf8().constData());
    }
}

void PluginSettingsDialog::setExporterData(QString const& text)
{
    QDomDocument document;
    ExportFormatExporterData::parseDocument(text, document);
    QDomElement const root = document.firstChild().toElement();
    // Text that doesn't parse gives a null root and ends here too, so the view and the stored text
    // keep their earlier state.
    if (root.isNull() || root.tagName() != QLatin1String("ExportSettings"))
        return;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("Fields")) {
            for (QDomElement field = child.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
                // Name and value are taken by position, the first and second child element, and
                // not by tag. An entry without a name is skipped, and one without a value sets an
                // empty string.
                QDomElement const name = field.firstChildElement();
                QDomElement const value = name.nextSiblingElement();
                if (m_view && !name.isNull())
                    m_view->setPropertyValue(name.text(), value.text());
            }
        } else if (m_view) {
            // Elements outside "Fields" carry the property name as their tag: FrameRate holding 24
            // sets the property FrameRate to "24".
            m_view->setPropertyValue(child.tagName(), child.text());
        }
    }
    m_exporterData = text;
}

void PluginSettingsDialog::accept()
{
    QMap<QString, QVariant> const values = m_view ? m_view->getValueMap() : QMap<QString, QVariant>();
    PluginSettingsDocument::Entries elements;
    // Walks the fixed list and not the map, whose order would put BaseFilename before
    // OutputDirectory. A key that the view doesn't supply is left out.
    for (char const* name : namedElements) {
        QString const key = QString::fromLatin1(name);
        if (values.contains(key))
            elements.append({key, values.value(key).toString()});
    }
    // QMap keeps its keys in code-unit order, the order the plug-ins read.
    PluginSettingsDocument::Entries fields;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        bool named = false;
        for (char const* name : namedElements)
            named = named || it.key() == QLatin1String(name);
        if (!named)
            fields.append({it.key(), it.value().toString()});
    }
    // Stored before QDialog::accept, which emits accepted, so a slot on that signal already reads
    // the new text.
    m_exporterData = PluginSettingsDocument::write(elements, fields);
    QDialog::accept();
}
