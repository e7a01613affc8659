# Run by ctest for one test program (see pellix_add_test): lists the program's cases and writes CTESTFILE,
# which adds them as tests. A case named in the slow list runs in a process of its own, so that the long
# cases spread over the CPUs; the other cases of a suite share processes, a chunk of them each, since
# starting a test program (above all an instrumented one, with its shared modules) costs more than most
# of its cases. The list holds whole case names, one a line ("Suite.*" for every case of a suite), each with
# the seconds it took where they were measured; a renamed or new case is merely grouped. A case that holds
# several instrumented cases' memory says so after its seconds ("instrumented-jobs=4"): in the instrumented
# tree it takes that many of ctest's jobs, so that fewer cases share the machine's memory with it.
#
# In: EXE, TARGET, WORKDIR, CTESTFILE, SLOWLIST, LABELS (a |-separated list), CASE_TIMEOUT, GROUP_TIMEOUT,
#     GROUP_SIZE, INSTRUMENTED (1 in the instrumented tree).

cmake_minimum_required(VERSION 3.25)

set(_script "set(${TARGET}_TESTS)\n")
# A lone case that skips shows as skipped; a chunk is judged by its exit code alone, so that a skip in it
# never hides a failure beside it.
macro(_pellix_add name timeout skip)
    string(APPEND _script "add_test([==[${name}]==] \"${EXE}\" [==[--gtest_filter=${_filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" TIMEOUT ${timeout}"
        " LABELS \"${_labels}\")\n"
        "list(APPEND ${TARGET}_TESTS [==[${name}]==])\n")
    if(${skip})
        string(APPEND _script "set_tests_properties([==[${name}]==] PROPERTIES SKIP_REGULAR_EXPRESSION"
            " [==[\\[  SKIPPED \\]]==])\n")
    endif()
endmacro()

string(REPLACE "|" ";" _labels "${LABELS}")
execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}" TIMEOUT 60
    OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    # A program that cannot list its cases fails as a test of its own, with what it said.
    set(_filter "*")
    string(APPEND _script "add_test([==[${TARGET}.listing]==] \"${EXE}\" --gtest_list_tests)\n"
        "set_tests_properties([==[${TARGET}.listing]==] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\""
        " TIMEOUT 60 LABELS \"${_labels}\")\n"
        "list(APPEND ${TARGET}_TESTS [==[${TARGET}.listing]==])\n")
    file(WRITE "${CTESTFILE}" "${_script}")
    return()
endif()

# A line may give the seconds the case took: ctest starts the longest first, so that none of them is
# left running alone at the end of a pass.
set(_slow)
if(EXISTS "${SLOWLIST}")
    file(STRINGS "${SLOWLIST}" _entries REGEX "^[^#]")
    foreach(_entry IN LISTS _entries)
        if(_entry MATCHES "^([^ ]+) ([0-9.]+)( instrumented-jobs=([0-9]+))?$")
            list(APPEND _slow "${CMAKE_MATCH_1}")
            string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" _key)
            set(_cost_${_key} "${CMAKE_MATCH_2}")
            if(INSTRUMENTED AND CMAKE_MATCH_4)
                set(_jobs_${_key} "${CMAKE_MATCH_4}")
            endif()
        else()
            list(APPEND _slow "${_entry}")
        endif()
    endforeach()
endif()

string(REPLACE ";" "" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites)
foreach(_line IN LISTS _lines)
    if(_line MATCHES "^  ")
        if(NOT _suite)
            continue()
        endif()
        string(REGEX REPLACE "#.*" "" _case "${_line}")
        string(STRIP "${_case}" _case)
        if(_case STREQUAL "" OR _case MATCHES "^DISABLED_")
            continue()
        endif()
        list(APPEND _cases_${_suite_id} "${_case}")
    elseif(_line MATCHES "^[^ ].*\\.")
        string(REGEX REPLACE "\\.( *#.*)?$" "" _suite "${_line}")
        if(_suite MATCHES "(^|/)DISABLED_")
            set(_suite)
            continue()
        endif()
        list(LENGTH _suites _suite_id)
        list(APPEND _suites "${_suite}")
        set(_cases_${_suite_id})
    endif()
endforeach()

set(_index 0)
foreach(_suite IN LISTS _suites)
    set(_chunk)
    set(_chunks 0)
    set(_grouped)
    foreach(_case IN LISTS _cases_${_index})
        set(_name "${_suite}.${_case}")
        if(_name IN_LIST _slow OR "${_suite}.*" IN_LIST _slow)
            set(_filter "${_name}")
            _pellix_add("${_name}" ${CASE_TIMEOUT} TRUE)
            string(MAKE_C_IDENTIFIER "${_name}" _key)
            if(DEFINED _cost_${_key})
                string(APPEND _script "set_tests_properties([==[${_name}]==] PROPERTIES COST ${_cost_${_key}})\n")
            endif()
            if(DEFINED _jobs_${_key})
                string(APPEND _script "set_tests_properties([==[${_name}]==] PROPERTIES PROCESSORS ${_jobs_${_key}})\n")
            endif()
        else()
            list(APPEND _grouped "${_name}")
        endif()
    endforeach()
    list(LENGTH _grouped _count)
    set(_at 0)
    while(_at LESS _count)
        list(SUBLIST _grouped ${_at} ${GROUP_SIZE} _chunk)
        list(JOIN _chunk ":" _filter)
        math(EXPR _at "${_at} + ${GROUP_SIZE}")
        math(EXPR _chunks "${_chunks} + 1")
        if(_count GREATER GROUP_SIZE)
            set(_name "${_suite}.*${_chunks}")
        else()
            set(_name "${_suite}.*")
        endif()
        _pellix_add("${_name}" ${GROUP_TIMEOUT} FALSE)
    endwhile()
    math(EXPR _index "${_index} + 1")
endforeach()

file(WRITE "${CTESTFILE}" "${_script}")
