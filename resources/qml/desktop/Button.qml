import QtQuick 2.15

// A push button in the dialogs' look.
Rectangle {
    id: button
    property alias text: label.text
    signal clicked()

    implicitWidth: 90
    implicitHeight: 28
    radius: 3
    color: mouse.pressed ? "#5a5a5a" : "#444444"
    border.color: "#2a2a2a"

    Text {
        id: label
        anchors.centerIn: parent
        color: "#e0e0e0"
        font.pixelSize: 11
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
