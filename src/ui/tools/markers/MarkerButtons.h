#pragma once

class QWidget;
class TovaPushButton;

// The six marker buttons that the marker tool's row and the thumbnail toolbar both show; the style sheet
// draws the two without text by their object names.
struct MarkerButtons
{
    explicit MarkerButtons(QWidget* parent);

    TovaPushButton* add;
    TovaPushButton* remove;
    TovaPushButton* edit;
    TovaPushButton* exportSnapshots;
    TovaPushButton* makeStills;
    TovaPushButton* reset;
};
