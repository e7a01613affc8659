import QtQuick 2.15

// A choice among texts; a click or the wheel moves to the next or previous one.
Rectangle {
    id: combo
    property var model: []
    property int currentIndex: 0
    readonly property string currentText: model.length > 0 ? model[currentIndex] : ""

    implicitWidth: 120
    implicitHeight: 20
    color: "#2e2e2e"
    border.color: "#4a4a4a"

    function select(i) {
        if (model.length > 0) {
            currentIndex = (i + model.length) % model.length
        }
    }

    Text {
        anchors.fill: parent
        anchors.leftMargin: 6
        verticalAlignment: Text.AlignVCenter
        color: "#c8c8c8"
        font.pixelSize: 11
        text: combo.currentText
    }
    MouseArea {
        anchors.fill: parent
        onClicked: combo.select(combo.currentIndex + 1)
        onWheel: combo.select(combo.currentIndex + (wheel.angleDelta.y > 0 ? -1 : 1))
    }
}
