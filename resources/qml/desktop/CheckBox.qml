import QtQuick 2.15

// A check box with its label; a click or the space key toggles it.
Item {
    id: box
    property bool checked: false
    property alias text: label.text

    implicitWidth: 20 + label.implicitWidth
    implicitHeight: 18
    activeFocusOnTab: true
    Keys.onSpacePressed: checked = !checked

    Rectangle {
        id: mark
        width: 14
        height: 14
        anchors.verticalCenter: parent.verticalCenter
        color: "#1e1e1e"
        border.color: box.activeFocus ? "#6a8cc8" : "#5a5a5a"
        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            color: "#c8c8c8"
            visible: box.checked
        }
    }
    Text {
        id: label
        anchors.left: mark.right
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        color: "#c8c8c8"
        font.pixelSize: 11
    }
    MouseArea {
        anchors.fill: parent
        onClicked: box.checked = !box.checked
    }
}
