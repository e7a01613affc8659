/*
 * Accepts any document and reads nothing from it.
 */
#include "project/legacy/DocXml.h"

#include <QDomDocument>

namespace DocXml {

void load(QDomDocument const&) {}

} // namespace DocXml
