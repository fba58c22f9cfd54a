# Checks that a DLL's export table holds exactly the expected names: none
# missing, none besides (the statically linked runtime included).
#   cmake -DOBJDUMP=<objdump> -DDLL=<file> "-DEXPECTED=<name;...>" -P check_dll_exports.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/KelvaneExports.cmake")
kelvane_dll_exports("${OBJDUMP}" "${DLL}" exported)
set(unexpected "${exported}")
list(REMOVE_ITEM unexpected ${EXPECTED})
set(missing "${EXPECTED}")
list(REMOVE_ITEM missing ${exported})
if(unexpected OR missing)
    list(JOIN unexpected "\n  " unexpected_text)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "${DLL}:\nexported but not expected:\n  ${unexpected_text}\nexpected but not exported:\n  ${missing_text}")
endif()
list(LENGTH exported count)
message(STATUS "${DLL}: ${count} exports, exactly those expected")
