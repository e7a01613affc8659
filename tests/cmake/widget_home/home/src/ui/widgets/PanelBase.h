#pragma once
#include <QWidget>
using PanelBase = QWidget;
