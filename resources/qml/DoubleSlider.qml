import QtQuick 2.15

// A horizontal slider over real values, moved in steps by dragging, clicking or the wheel.
Item {
    id: slider
    property real value: 0.0
    property real minimumValue: 0.0
    property real maximumValue: 1.0
    property real stepSize: 0.01

    implicitWidth: 160
    implicitHeight: 18

    function clamped(v) {
        var stepped = stepSize > 0 ? minimumValue + Math.round((v - minimumValue) / stepSize) * stepSize : v
        return Math.max(minimumValue, Math.min(maximumValue, stepped))
    }
    function fraction() {
        return maximumValue > minimumValue ? (value - minimumValue) / (maximumValue - minimumValue) : 0
    }
    function setFromX(x) {
        var usable = Math.max(1, groove.width - handle.width)
        value = clamped(minimumValue + (x - handle.width / 2) / usable * (maximumValue - minimumValue))
    }

    Rectangle {
        id: groove
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 4
        radius: 2
        color: "#3a3a3a"
    }
    Rectangle {
        id: handle
        width: 10
        height: slider.height
        radius: 3
        color: mouse.pressed ? "#e0e0e0" : "#a8a8a8"
        x: slider.fraction() * (groove.width - width)
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onPressed: slider.setFromX(mouse.x)
        onPositionChanged: if (pressed) slider.setFromX(mouse.x)
        onWheel: slider.value = slider.clamped(slider.value + (wheel.angleDelta.y > 0 ? slider.stepSize : -slider.stepSize))
    }
}
