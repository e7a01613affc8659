# Runs the model-floors check over TREE as its own cmake process and passes when that process stops with an
# error that names EXPECT (or, with no EXPECT, when it ends cleanly).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DPELLIX_MODEL_FLOORS_ROOT=${TREE} -P ${CHECK}
    RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT EXPECT)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "The check stopped on a tree whose floors include only downward:\n${_out}")
    endif()
    return()
endif()
if(_result EQUAL 0)
    message(FATAL_ERROR "The check went on past an include into a higher floor (${EXPECT}):\n${_out}")
endif()
string(FIND "${_out}" "${EXPECT}" _at)
if(_at EQUAL -1)
    message(FATAL_ERROR "The check stopped without naming \"${EXPECT}\":\n${_out}")
endif()
