#pragma once

class QDomDocument;

// The root element of a legacy project. Any root name and "version" is read by the same rules.
namespace DocXml {

void load(QDomDocument const& document);

} // namespace DocXml
