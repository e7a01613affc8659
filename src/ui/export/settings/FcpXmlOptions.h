#pragma once

class QCheckBox;

// The FCP XML rule the movie and wrapper dialogs share: without an XML kind there is nothing to send or to
// frame, so those two are cleared and disabled; with one they are enabled again, keeping their state.
namespace FcpXmlOptions {

// True when an XML kind is on.
bool apply(QCheckBox const* fcpXml, QCheckBox const* fcpxXml, QCheckBox* sendToFcp, QCheckBox* framing);

} // namespace FcpXmlOptions
