# Read by ctest before it runs the cases: whether a test program that asks for a network of its own
# (PELLIX_TEST_PRIVATE_NETWORK=1) gets one, tried the way tests/PellixTestMain.cpp enters it: as root a
# network namespace alone, otherwise inside a user namespace. Sets PELLIX_PRIVATE_NETWORK_GRANTED; a caller
# that sets PELLIX_TEST_PRIVATE_NETWORK to anything but 1 keeps the programs in the machine's network.
if(DEFINED PELLIX_PRIVATE_NETWORK_GRANTED)
    return()
endif()
set(PELLIX_PRIVATE_NETWORK_GRANTED FALSE)
if("$ENV{PELLIX_TEST_PRIVATE_NETWORK}" STREQUAL "" OR "$ENV{PELLIX_TEST_PRIVATE_NETWORK}" STREQUAL "1")
    execute_process(COMMAND id -u OUTPUT_VARIABLE _pellix_uid OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _pellix_result ERROR_QUIET)
    if(_pellix_result EQUAL 0)
        if(_pellix_uid STREQUAL "0")
            set(_pellix_unshare unshare --net)
        else()
            set(_pellix_unshare unshare --user --map-root-user --net)
        endif()
        execute_process(COMMAND ${_pellix_unshare} true RESULT_VARIABLE _pellix_result
            OUTPUT_QUIET ERROR_QUIET TIMEOUT 10)
        if(_pellix_result EQUAL 0)
            set(PELLIX_PRIVATE_NETWORK_GRANTED TRUE)
        endif()
    endif()
endif()
