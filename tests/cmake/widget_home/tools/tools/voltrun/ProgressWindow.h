/*
 * Derives a main window, and so a QWidget, from QMainWindow.
 */
#pragma once
#include <QMainWindow>
class ProgressWindow : public QMainWindow
{
};
