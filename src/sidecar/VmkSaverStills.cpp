/*
 * Removes one still from a sidecar on disk: it loads the whole document, deletes the matching
 * element and writes the result back through AtomicSaveFile. Each failure sets errorMessage and
 * returns false, and nothing is written unless the still was found.
 */
#include "core/AtomicSaveFile.h"
#include "sidecar/VmkSaver.h"
#include "sidecar/VmkSaverPrivate.h"
#include "sidecar/VmkXml.h"

#include <QFile>

#include <tinyxml2.h>

#include <string_view>

bool VmkSaver::removeStill(QString const& path, QString const& stillId)
{
    using tinyxml2::XMLElement;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(QFile::encodeName(path).constData()) != tinyxml2::XML_SUCCESS) {
        d->errorMessage = QStringLiteral("Unable to read the sidecar %1").arg(path);
        return false;
    }
    // The element belongs to the local, non-const document, so casting away const is valid and
    // allows the deletion below.
    auto* const info = const_cast<XMLElement*>(VmkXml::zarnInfo(document));
    XMLElement* const stills = info ? info->FirstChildElement("stills") : nullptr;
    QByteArray const id = stillId.toUtf8();
    XMLElement* found = nullptr;
    for (XMLElement* still = stills ? stills->FirstChildElement("still") : nullptr; still && !found;
         still = still->NextSiblingElement("still")) {
        // A still without an id is passed over, and the search stops at the first match.
        char const* attribute = still->Attribute("id");
        if (attribute && std::string_view(attribute) == id.constData())
            found = still;
    }
    if (!found) {
        d->errorMessage = QStringLiteral("The sidecar %1 holds no still %2").arg(path, stillId);
        return false;
    }
    stills->DeleteChild(found);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    AtomicSaveFile file(path);
    // CStrSize() counts the terminating null, which must not reach the file, hence the size less
    // one.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(printer.CStr(), printer.CStrSize() - 1) != printer.CStrSize() - 1 || !file.commit()) {
        d->errorMessage = QStringLiteral("Unable to write the sidecar %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
