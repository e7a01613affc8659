#pragma once

// The XML element type of session data, without the XML library's header.
namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

namespace ZarnXML {
using TiXmlElement = tinyxml2::XMLElement;
} // namespace ZarnXML
