import QtQuick 2.15

// A real-valued field that steps with the arrow keys and the wheel and takes typed values.
Rectangle {
    id: box
    property real value: 0.0
    property real minimumValue: 0.0
    property real maximumValue: 100.0
    property real stepSize: 1.0
    property int decimals: 2

    implicitWidth: 70
    implicitHeight: 20
    color: "#1e1e1e"
    border.color: input.activeFocus ? "#6a8cc8" : "#3a3a3a"

    function clamped(v) {
        return Math.max(minimumValue, Math.min(maximumValue, v))
    }
    function step(n) {
        value = clamped(value + n * stepSize)
    }

    TextInput {
        id: input
        anchors.fill: parent
        anchors.margins: 3
        color: "#c8c8c8"
        font.pixelSize: 11
        horizontalAlignment: TextInput.AlignRight
        selectByMouse: true
        validator: DoubleValidator { bottom: box.minimumValue; top: box.maximumValue; decimals: box.decimals }
        onEditingFinished: box.value = box.clamped(Number(text))
        Keys.onUpPressed: box.step(1)
        Keys.onDownPressed: box.step(-1)
    }
    // Typing replaces the field's text, which would end a plain binding; this one stays.
    Binding { target: input; property: "text"; value: box.value.toFixed(box.decimals) }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: box.step(wheel.angleDelta.y > 0 ? 1 : -1)
    }
}
