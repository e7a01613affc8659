#pragma once

#include <QString>

class ExportFormatExporterData;
class QCheckBox;
class QGroupBox;
class QWidget;

// The FCP XML check boxes of the movie, wrapper and raw-clip dialogs: the two XML kinds, sending to the
// editor and framing. Without an XML kind there is nothing to send or to frame.
class FcpXmlOptions
{
public:
    // The send caption differs between the dialogs ("Send to FCP", "Send To FCP").
    FcpXmlOptions(QWidget* parent, QString const& sendCaption);

    // Reads the four flags, each set only when it is an integer other than 0.
    void load(ExportFormatExporterData const& data);
    // Without an XML kind, sending and framing are cleared and disabled; with one they are enabled again,
    // keeping their state. True when an XML kind is on.
    bool apply();
    // "FCP XML" with the four boxes one under another.
    QGroupBox* newGroup(QWidget* parent, int spacing) const;

    QCheckBox* fcpXml;
    QCheckBox* fcpxXml;
    QCheckBox* sendToFcp;
    QCheckBox* framing;
};
