# Installs the JNI libraries' components into a fresh prefix and checks that
# the JNI folder holds exactly those libraries, each where the relative path
# it exports says (a probe program loads each from there and reads it).
#   cmake -DBUILD_DIR=<build> -DPREFIX=<new prefix> -DJNI_DIR=<dir below it>
#         -DLIBRARIES=<component,...> -DPROBE=<probe> [-DEMULATOR=<runner>]
#         -P check_jni_install.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/KelvaneExports.cmake")
string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")
file(REMOVE_RECURSE "${PREFIX}")
foreach(component IN LISTS LIBRARIES)
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component ${component}
        RESULT_VARIABLE status OUTPUT_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cmake --install --component ${component} failed")
    endif()
endforeach()
file(GLOB installed RELATIVE "${PREFIX}/${JNI_DIR}" "${PREFIX}/${JNI_DIR}/*")
set(expected "${LIBRARIES}")
list(TRANSFORM expected APPEND ".dll")
kelvane_expect_exactly("${PREFIX}/${JNI_DIR}" installed expected)
set(paths "${installed}")
list(TRANSFORM paths PREPEND "${PREFIX}/${JNI_DIR}/")
execute_process(COMMAND ${EMULATOR} "${PROBE}" "${PREFIX}" ${paths}
    OUTPUT_VARIABLE report ERROR_VARIABLE failure RESULT_VARIABLE status)
message(STATUS "${report}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed libraries do not sit where their relative paths say: ${failure}")
endif()
