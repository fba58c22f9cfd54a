# Installs the plug-in into a fresh prefix, loads it from there by name with
# the framework host, and checks that the relative path it exports names the
# file that was installed.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPLUGIN_DIR=<dir below the prefix>
#         -DHOST=<vintrelo-host> -DHOST_LIBRARY_PATH=<where libvq is> [-DEMULATOR=<runner>]
#         -P install_layout.cmake
# EMULATOR runs a cross-built host (wine-run); the host's report is then
# read with Windows line ends and path separators made plain.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component velcorine
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${HOST_LIBRARY_PATH}"
            ${EMULATOR} "${HOST}" velcorine "${PREFIX}/${PLUGIN_DIR}"
    OUTPUT_VARIABLE report ERROR_VARIABLE failure RESULT_VARIABLE status)
string(REPLACE "\r" "" report "${report}")
string(REPLACE "\\" "/" report "${report}")
message(STATUS "${report}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the host could not use the installed plug-in: ${failure}")
endif()
if(NOT report MATCHES "relative path: ([^\n]+)")
    message(FATAL_ERROR "the host printed no relative path")
endif()
set(relative "${CMAKE_MATCH_1}")
if(IS_ABSOLUTE "${relative}" OR NOT EXISTS "${PREFIX}/${relative}")
    message(FATAL_ERROR "exported relative path ${relative} names no installed file below ${PREFIX}")
endif()
if(NOT report MATCHES "plug-in: [^\n]*/${relative}\n")
    message(FATAL_ERROR "the host loaded another file than ${relative}")
endif()
