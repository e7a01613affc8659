# Every window, dialog, panel and widget lives under src/ui (the programs' shells in apps/ aside). The
# configure step stops when a header or a source of another folder of src/ or platform/ declares a class
# derived from a Qt widget or from a class declared under src/ui (a dialog private to a source file is a
# widget too).

set(_pellix_qt_widgets
    QWidget QDialog QFrame QMainWindow QLabel QPushButton QToolButton QAbstractButton QCheckBox QRadioButton
    QLineEdit QComboBox QScrollArea QAbstractScrollArea QGraphicsView QOpenGLWidget QGLWidget QMenu QMenuBar
    QTabWidget QTabBar QSplitter QStackedWidget QDockWidget QProgressBar QSlider QAbstractSlider QScrollBar
    QDial QSpinBox QDoubleSpinBox QAbstractSpinBox QTreeView QListView QTableView QAbstractItemView
    QTreeWidget QListWidget QTableWidget QHeaderView QTextEdit QPlainTextEdit QTextBrowser QToolBar QStatusBar
    QGroupBox QMessageBox QFileDialog QColorDialog QInputDialog QProgressDialog QWizard QWizardPage
    QSplashScreen QRubberBand QSizeGrip QLCDNumber QToolBox QCalendarWidget QDateTimeEdit QKeySequenceEdit
    QMdiArea QQuickWidget QVideoWidget)

function(_pellix_declared_classes headers out_names out_decls)
    set(_names)
    set(_decls)
    foreach(_h IN LISTS headers)
        file(STRINGS ${_h} _lines REGEX "^[ \t]*class[ \t]+[A-Za-z_][A-Za-z0-9_ \t]*:")
        foreach(_l IN LISTS _lines)
            if(_l MATCHES "^[ \t]*class[ \t]+([A-Za-z_][A-Za-z0-9_]*[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)[ \t]*(final)?[ \t]*:(.*)$")
                set(_class ${CMAKE_MATCH_2})
                string(REGEX REPLACE "[^A-Za-z0-9_:]+" " " _bases "${CMAKE_MATCH_4}")
                list(APPEND _names ${_class})
                list(APPEND _decls "${_h}|${_class}|${_bases} ")
            endif()
        endforeach()
    endforeach()
    set(${out_names} ${_names} PARENT_SCOPE)
    set(${out_decls} ${_decls} PARENT_SCOPE)
endfunction()

function(pellix_check_widget_home)
    file(GLOB_RECURSE _all ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp
         ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp)
    set(_home)
    set(_other)
    foreach(_h IN LISTS _all)
        if(_h MATCHES "^${CMAKE_SOURCE_DIR}/src/ui/")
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
                file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_file})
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
