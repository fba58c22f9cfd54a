# Checks that a Windows program or DLL imports from no DLL but the allowed
# ones (compared case-blind, as Windows does), so that the statically linked
# runtime (libgcc, libstdc++, winpthread) is not needed beside it.
#   cmake -DOBJDUMP=<objdump> -DFILE=<file> "-DALLOWED=KERNEL32.dll;msvcrt.dll" -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/KelvaneExports.cmake")
kelvane_dll_imports("${OBJDUMP}" "${FILE}" imports)
string(TOLOWER "${ALLOWED}" allowed)
set(unexpected "")
foreach(name IN LISTS imports)
    string(TOLOWER "${name}" lower)
    if(NOT lower IN_LIST allowed)
        list(APPEND unexpected "${name}")
    endif()
endforeach()
if(unexpected)
    message(FATAL_ERROR "${FILE} imports from ${unexpected}, beyond the allowed ${ALLOWED}")
endif()
if(NOT imports)
    message(FATAL_ERROR "${FILE}: no import table read")
endif()
message(STATUS "${FILE} imports from: ${imports}")
