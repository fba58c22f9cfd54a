# Checks that a program or DLL imports from one DLL by ordinal alone, and
# exactly the expected functions, read back through the module-definition
# file that numbers them.
#   cmake -DOBJDUMP=<objdump> -DFILE=<file> -DDLL=<name> -DORDINALS_DEF=<def>
#         "-DEXPECTED=<name;...>" -P check_ordinal_imports.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/KelvaneExports.cmake")
kelvane_dll_imports_from("${OBJDUMP}" "${FILE}" "${DLL}" by_name by_ordinal)
if(by_name)
    message(FATAL_ERROR "${FILE} imports from ${DLL} by name: ${by_name}")
endif()
kelvane_def_ordinals("${ORDINALS_DEF}" names numbers)
set(imported "")
foreach(ordinal IN LISTS by_ordinal)
    list(FIND numbers "${ordinal}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${FILE} imports ordinal ${ordinal} from ${DLL}, which ${ORDINALS_DEF} does not number")
    endif()
    list(GET names ${at} name)
    list(APPEND imported "${name}")
endforeach()
kelvane_expect_exactly("${FILE}: imports from ${DLL} by ordinal" imported EXPECTED)
