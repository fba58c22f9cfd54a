# Cross builds for Windows (the mingw-w64 toolchains of cmake/toolchains):
# GoogleTest from source, and tests run under wine.

# Debian ships GoogleTest as source (package googletest); it is built here
# with the cross compiler, without this project's warning flags.
set(KELVANE_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS "${KELVANE_GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "no GoogleTest sources in ${KELVANE_GTEST_SOURCE_DIR} (Debian: apt-get install googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${KELVANE_GTEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# Programs and DLLs in one folder, as Windows finds a program's DLLs beside
# it. What a test must find only through PATH (a driver, a probe) is put
# elsewhere by its own target.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

find_program(KELVANE_WINE wine)
if(NOT KELVANE_WINE)
    message(FATAL_ERROR "wine not found; the Windows tests run under it (Debian: wine, wine64, wine32)")
endif()
set(KELVANE_WINEPREFIX "${PROJECT_BINARY_DIR}/wineprefix" CACHE PATH "The wine prefix the tests of this build run in")
set(KELVANE_WINE_SESSION_LINGER 20 CACHE STRING "Seconds a wine session outlives its last program")
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.in" "${PROJECT_BINARY_DIR}/wine-run"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_BINARY_DIR}/wine-run")
# Tests are listed when CTest runs, so a build needs no wine. Before that,
# CTest makes the prefix (the first start of wine takes a while).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
file(WRITE "${PROJECT_BINARY_DIR}/wine-prefix.cmake"
    "execute_process(COMMAND \"${PROJECT_BINARY_DIR}/wine-run\" --prepare COMMAND_ERROR_IS_FATAL ANY)\n")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${PROJECT_BINARY_DIR}/wine-prefix.cmake")

# A folder list for a test's WINEPATH, which wine puts in front of PATH.
function(kelvane_wine_path out)
    set(folders "")
    foreach(dir IN LISTS ARGN)
        string(REPLACE "/" "\\" dir "Z:${dir}")
        list(APPEND folders "${dir}")
    endforeach()
    list(JOIN folders "\\;" joined)
    set(${out} "WINEPATH=${joined}" PARENT_SCOPE)
endfunction()

# kelvane_test_imports(<target> <dll>...): a test that the target imports
# from the named DLLs only, the system's and the host's, and needs no runtime
# DLL of the toolchain beside it.
function(kelvane_test_imports target)
    add_test(NAME ${target}.imports
        COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DFILE=$<TARGET_FILE:${target}>"
                "-DALLOWED=${ARGN}" -P "${PROJECT_SOURCE_DIR}/cmake/check_imports.cmake")
endfunction()
