// The controls and run state of the image testing panel, shared by its two source files.
#pragma once

#include "ui/grading/testing/ImageTestingWidget.h"

#include <QString>

#include <array>

class PresetTreeModel;
class PresetTreeView;
class TovaDropDown;
class TovaPushButton;
class TovaSpinBox;

struct ImageTestingWidget::Private
{
    TovaDropDown* cropChoice = nullptr;
    TovaSpinBox* originX = nullptr;
    TovaSpinBox* originY = nullptr;
    TovaSpinBox* width = nullptr;
    TovaSpinBox* height = nullptr;
    TovaSpinBox* sourceWidth = nullptr;
    TovaSpinBox* sourceHeight = nullptr;
    ClipFramingSettingsPtr current;
    PresetTreeView* view = nullptr;
    PresetTreeModel* model = nullptr;
    TovaPushButton* add = nullptr;
    TovaPushButton* remove = nullptr;
    TovaPushButton* apply = nullptr;
    TovaPushButton* execute = nullptr;
    TovaDropDown* tests = nullptr;

    // Test runs.
    QString toolFolder;
    QString prefix;
    boost::shared_ptr<TOVA::TovaZarnImage> screenImage;
    QString executable;
    QString parameters;
    QString workFolder;
    QString parameterLine;
    // Screen csv, bin, jpg, png; raw csv, bin; debayered csv, bin.
    std::array<QString, 8> dumpPaths;
    int frames = 1;
    ProcessWait wait;

    void resetRun()
    {
        executable.clear();
        parameters.clear();
        workFolder.clear();
        for (QString& path : dumpPaths)
            path.clear();
        frames = 1;
    }
};
