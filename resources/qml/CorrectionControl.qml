import QtQuick 2.15

// One correction value: its name, a slider and a field that move together.
Item {
    id: control
    property alias text: label.text
    property real value: 0.0
    property real minimumValue: -1.0
    property real maximumValue: 1.0
    property real stepSize: 0.01
    property int decimals: 2

    implicitWidth: 300
    implicitHeight: 22

    Row {
        anchors.fill: parent
        spacing: 6
        TextLabel {
            id: label
            width: 80
            height: parent.height
        }
        DoubleSlider {
            id: slider
            width: parent.width - 80 - 70 - 2 * parent.spacing
            height: parent.height
            minimumValue: control.minimumValue
            maximumValue: control.maximumValue
            stepSize: control.stepSize
            onValueChanged: control.value = value
        }
        DoubleSpinBox {
            id: field
            width: 70
            height: parent.height
            minimumValue: control.minimumValue
            maximumValue: control.maximumValue
            stepSize: control.stepSize
            decimals: control.decimals
            onValueChanged: control.value = value
        }
    }
    // Binding objects, unlike plain bindings, survive the parts setting their own value when the user
    // moves them, so a value set from outside still reaches both.
    Binding { target: slider; property: "value"; value: control.value }
    Binding { target: field; property: "value"; value: control.value }
}
