# Every folder of src/ stands on a floor, in the order the modules link, lowest first; a header or a source
# includes only headers of its own floor or of a lower one. The configure step stops on an include into a
# higher floor, and on a folder of src/ that stands on no floor. A lower floor reaches a higher one only
# through a hook or a maker that the higher one registers. An include is read by its folder ("clip/...",
# "src/clip/..." or, relative, the folder it lands in); a folder not listed stands with the nearest listed
# folder above it ("clip/kinds" with "clip").

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_policy(VERSION 3.25)
endif()

# Lowest first; folders joined by | share a floor. The model library's folders (effects to sidecar) keep
# floors of their own inside it.
set(_pellix_model_floors
    core
    time
    decode/sdk
    imaging|imaging/core
    decode
    imaging/cpu
    imaging/opencl
    imaging/metal
    lut
    prefs/keys|prefs/reader
    surfaces
    effects
    look
    frames
    audio
    clip
    timeline|grading|export/formats/tokens
    playback
    project|sidecar
    prefs
    export/formats
    export/jobs
    surfaces/eucon|surfaces/tangent_hub|surfaces/tangent_panel
    ui/widgets
    ui/app
    ui/audio|ui/bins/model|ui/browser/model|ui/presets|ui/project|ui/widgets/model
    interchange
    viewer
    viewer/render/gl
    export/writers
    export/catcher
    camera/protocol
    camera/stream
    ui/viewer
    ui/tether
    ui/lut
    ui/effects
    ui/tools
    ui/stills
    ui/bins
    ui/timeline
    ui/surfaces
    ui/export
    ui/prefs
    ui/export/jobs
    ui/browser
    ui/interchange
    ui/grading
    ui/mainwindow)

# _pellix_floor_<folder>: the floor of each listed folder; _pellix_floor_top_<name>: the first parts of
# their paths, which pass an include on to the lookup.
set(_index 0)
set(_pellix_floor_tops)
foreach(_floor IN LISTS _pellix_model_floors)
    string(REPLACE "|" ";" _folders "${_floor}")
    foreach(_folder IN LISTS _folders)
        set("_pellix_floor_${_folder}" ${_index})
        string(REGEX REPLACE "/.*" "" _top "${_folder}")
        if(NOT DEFINED "_pellix_floor_top_${_top}")
            set("_pellix_floor_top_${_top}" TRUE)
            list(APPEND _pellix_floor_tops ${_top})
        endif()
    endforeach()
    math(EXPR _index "${_index} + 1")
endforeach()
unset(_index)
# Include lines that can name a folder of src/: rooted, relative, or by a listed folder's first part.
list(JOIN _pellix_floor_tops "|" _tops)
set(_pellix_floor_include_line "^[ \t]*#[ \t]*include[ \t]*[\"<]((src|\\.\\.?|${_tops})/[^\">]+)[\">]")
unset(_tops)

# The listed folder that holds `path` (a path below src/, of a file), in out; empty when none does.
macro(_pellix_floor_folder path out)
    set(${out})
    set(_pff_dir "${path}")
    while(_pff_dir MATCHES "^(.+)/[^/]+$")
        set(_pff_dir "${CMAKE_MATCH_1}")
        if(DEFINED "_pellix_floor_${_pff_dir}")
            set(${out} "${_pff_dir}")
            break()
        endif()
    endwhile()
endmacro()

# root: the tree to read (the source folder by default; the floors' tests hand it a fixture).
function(pellix_check_model_floors)
    set(_root ${CMAKE_SOURCE_DIR})
    if(ARGC GREATER 0)
        get_filename_component(_root ${ARGV0} ABSOLUTE)
    endif()
    set(_globs)
    foreach(_ext IN ITEMS h hpp cpp inc)
        list(APPEND _globs ${_root}/src/*.${_ext})
    endforeach()
    file(GLOB_RECURSE _files ${_globs})
    # A configure run remembers the files it found clean, by time and size, so the next one reads only
    # what changed (while this file stays as it is).
    set(_memory)
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        set(_memory ${CMAKE_BINARY_DIR}/CMakeFiles/PellixModelFloors.clean.cmake)
        file(MD5 ${CMAKE_CURRENT_FUNCTION_LIST_FILE} _rules)
        string(MD5 _key "${_root}|${_rules}")
        # The memory is a script that sets _clean_<file> to the file's time and size, for the key it was
        # made with.
        set(_clean_expect ${_key})
        # Evaluated rather than included, so the memory does not become a file the build re-runs CMake for.
        if(EXISTS ${_memory})
            file(READ ${_memory} _script)
            cmake_language(EVAL CODE "${_script}")
        endif()
        set(_clean "if(_clean_expect STREQUAL \"${_key}\")")
    endif()
    set(_include_line "${_pellix_floor_include_line}")
    string(LENGTH "${_root}/src/" _prefix)
    set(_found)
    foreach(_f IN LISTS _files)
        if(_memory)
            file(TIMESTAMP ${_f} _time "%s")
            file(SIZE ${_f} _size)
            set(_stamp "${_time}.${_size}")
            if("${_clean_${_f}}" STREQUAL _stamp)
                list(APPEND _clean "set(\"_clean_${_f}\" ${_stamp})")
                continue()
            endif()
            # Only plain paths are remembered; any other is read every time.
            if(NOT _f MATCHES "^[A-Za-z0-9_./+-]+$")
                set(_stamp)
            endif()
        endif()
        string(SUBSTRING "${_f}" ${_prefix} -1 _rel)
        _pellix_floor_folder("${_rel}" _own)
        if(NOT _own)
            list(APPEND _found "  src/${_rel}: its folder stands on no floor (give it one in the list)")
            continue()
        endif()
        set(_own_floor ${_pellix_floor_${_own}})
        set(_clean_file TRUE)
        file(STRINGS ${_f} _lines REGEX "${_include_line}")
        foreach(_line IN LISTS _lines)
            if(NOT _line MATCHES "${_include_line}")
                continue()
            endif()
            set(_path "${CMAKE_MATCH_1}")
            if(NOT _path MATCHES "^([^/]+)/")
                continue()
            endif()
            set(_first "${CMAKE_MATCH_1}")
            if(_first STREQUAL "src")
                string(SUBSTRING "${_path}" 4 -1 _path)
            elseif(_first STREQUAL ".." OR _first STREQUAL ".")
                get_filename_component(_dir ${_f} DIRECTORY)
                get_filename_component(_at ${_path} ABSOLUTE BASE_DIR ${_dir})
                file(RELATIVE_PATH _path ${_root}/src ${_at})
            elseif(NOT DEFINED "_pellix_floor_top_${_first}")
                continue()
            endif()
            # Known answers for paths already seen.
            if(DEFINED "_pellix_folder_of_${_path}")
                set(_folder "${_pellix_folder_of_${_path}}")
            else()
                _pellix_floor_folder("${_path}" _folder)
                set("_pellix_folder_of_${_path}" "${_folder}")
            endif()
            if(_folder AND "${_pellix_floor_${_folder}}" GREATER _own_floor)
                list(APPEND _found "  src/${_rel}: includes ${_path} (${_folder} stands above ${_own})")
                set(_clean_file FALSE)
            endif()
        endforeach()
        if(_stamp AND _clean_file)
            list(APPEND _clean "set(\"_clean_${_f}\" ${_stamp})")
        endif()
    endforeach()
    if(_memory)
        list(APPEND _clean "endif()")
        list(JOIN _clean "\n" _text)
        file(WRITE ${_memory} "${_text}\n")
    endif()
    if(_found)
        list(JOIN _found "\n" _text)
        message(FATAL_ERROR
            "The modules include only downward, in the order of cmake/PellixModelFloors.cmake; reach a "
            "higher floor through a hook or a registered maker:\n${_text}")
    endif()
endfunction()

# As a script (cmake -DPELLIX_MODEL_FLOORS_ROOT=<tree> -P PellixModelFloors.cmake) it checks that tree.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED PELLIX_MODEL_FLOORS_ROOT)
    pellix_check_model_floors(${PELLIX_MODEL_FLOORS_ROOT})
endif()
