import QtQuick 2.15

// A label in the panels' type and colour.
Text {
    color: "#c8c8c8"
    font.pixelSize: 11
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
}
