# Every window, dialog, panel and widget lives under src/ui (the programs' shells in apps/ aside). The
# configure step stops when a header or a source of another folder of src/ or platform/ declares a class or
# struct derived from a Qt widget or from a class declared under src/ui (a dialog private to a source file is
# a widget too). Declarations are read across lines, so a base list that clang-format wraps, a template
# class and a .hpp header are read as well.

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_policy(VERSION 3.25)
endif()

set(_pellix_qt_widgets
    QWidget QDialog QFrame QMainWindow QLabel QPushButton QToolButton QAbstractButton QCheckBox QRadioButton
    QLineEdit QComboBox QScrollArea QAbstractScrollArea QGraphicsView QOpenGLWidget QGLWidget QMenu QMenuBar
    QTabWidget QTabBar QSplitter QStackedWidget QDockWidget QProgressBar QSlider QAbstractSlider QScrollBar
    QDial QSpinBox QDoubleSpinBox QAbstractSpinBox QTreeView QListView QTableView QAbstractItemView
    QTreeWidget QListWidget QTableWidget QHeaderView QTextEdit QPlainTextEdit QTextBrowser QToolBar QStatusBar
    QGroupBox QMessageBox QFileDialog QColorDialog QInputDialog QProgressDialog QWizard QWizardPage
    QSplashScreen QRubberBand QSizeGrip QLCDNumber QToolBox QCalendarWidget QDateTimeEdit QKeySequenceEdit
    QMdiArea QQuickWidget QVideoWidget)

set(_pellix_name "[A-Za-z_][A-Za-z0-9_]*")
# class|struct, an optional export word, the name, an optional final, then a base list up to the body. The
# colon after the name must not begin "::" (a qualified name in a friend or elaborated declaration).
set(_pellix_class_head
    "(class|struct)[ ]+(${_pellix_name}[ ]+)?(${_pellix_name})[ ]*(final[ ]*)?:([^:{@][^{@]*)[{]")

function(_pellix_declared_classes files out_names out_decls)
    set(_names)
    set(_decls)
    foreach(_f IN LISTS files)
        file(READ ${_f} _text)
        if(NOT _text MATCHES "(class|struct)")
            continue()
        endif()
        # One line of text: line comments out, statement ends marked with @ (a semicolon would split the
        # matches into list items), every run of blanks one space.
        string(REGEX REPLACE "//[^\n]*" "" _text "${_text}")
        string(REPLACE ";" "@" _text "${_text}")
        string(REGEX REPLACE "[ \t\r\n]+" " " _text "${_text}")
        string(REGEX MATCHALL "${_pellix_class_head}" _heads "${_text}")
        foreach(_head IN LISTS _heads)
            if(NOT _head MATCHES "^${_pellix_class_head}$")
                continue()
            endif()
            set(_class ${CMAKE_MATCH_3})
            set(_bases ${CMAKE_MATCH_5})
            # "class X final :" reads as the export word X and the name final.
            if(_class STREQUAL "final" AND CMAKE_MATCH_2)
                string(STRIP "${CMAKE_MATCH_2}" _class)
            endif()
            string(REGEX REPLACE "[^A-Za-z0-9_:]+" " " _bases "${_bases}")
            list(APPEND _names ${_class})
            list(APPEND _decls "${_f}|${_class}|${_bases} ")
        endforeach()
    endforeach()
    set(${out_names} ${_names} PARENT_SCOPE)
    set(${out_decls} ${_decls} PARENT_SCOPE)
endfunction()

# root: the tree to read (the source folder by default; the widget-home tests hand it a fixture).
function(pellix_check_widget_home)
    set(_root ${CMAKE_SOURCE_DIR})
    if(ARGC GREATER 0)
        set(_root ${ARGV0})
    endif()
    set(_globs)
    foreach(_top IN ITEMS src platform)
        foreach(_ext IN ITEMS h hpp cpp)
            list(APPEND _globs ${_root}/${_top}/*.${_ext})
        endforeach()
    endforeach()
    file(GLOB_RECURSE _all ${_globs})
    set(_home)
    set(_other)
    foreach(_h IN LISTS _all)
        if(_h MATCHES "^${_root}/src/ui/")
            list(APPEND _home ${_h})
        else()
            list(APPEND _other ${_h})
        endif()
    endforeach()
    _pellix_declared_classes("${_home}" _widget_names _unused)
    list(APPEND _widget_names ${_pellix_qt_widgets})
    list(REMOVE_DUPLICATES _widget_names)
    _pellix_declared_classes("${_other}" _unused _decls)
    set(_found)
    foreach(_d IN LISTS _decls)
        string(REPLACE "|" ";" _parts "${_d}")
        list(GET _parts 0 _file)
        list(GET _parts 1 _class)
        list(GET _parts 2 _bases)
        string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_:]*" _words "${_bases}")
        foreach(_w IN LISTS _words)
            string(REGEX REPLACE ".*::" "" _w "${_w}")
            if(_w IN_LIST _widget_names)
                file(RELATIVE_PATH _rel ${_root} ${_file})
                list(APPEND _found "  ${_rel}: ${_class} derives from ${_w}")
                break()
            endif()
        endforeach()
    endforeach()
    if(_found)
        list(JOIN _found "\n" _text)
        message(FATAL_ERROR "Widgets belong under src/ui (or apps/):\n${_text}")
    endif()
endfunction()

# As a script (cmake -DPELLIX_WIDGET_HOME_ROOT=<tree> -P PellixWidgetHome.cmake) it checks that tree.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED PELLIX_WIDGET_HOME_ROOT)
    pellix_check_widget_home(${PELLIX_WIDGET_HOME_ROOT})
endif()
