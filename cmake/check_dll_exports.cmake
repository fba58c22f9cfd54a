# Checks that a DLL's export table holds exactly the expected names: none
# missing, none besides (the statically linked runtime included); or, given a
# module-definition file, exactly its names, each under its ordinal.
#   cmake -DOBJDUMP=<objdump> -DDLL=<file> "-DEXPECTED=<name;...>" -P check_dll_exports.cmake
#   cmake -DOBJDUMP=<objdump> -DDLL=<file> -DORDINALS_DEF=<def> -P check_dll_exports.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/KelvaneExports.cmake")
if(ORDINALS_DEF)
    kelvane_def_ordinals("${ORDINALS_DEF}" names numbers)
    set(EXPECTED "")
    foreach(name number IN ZIP_LISTS names numbers)
        list(APPEND EXPECTED "${name}=${number}")
    endforeach()
    kelvane_dll_export_ordinals("${OBJDUMP}" "${DLL}" exported)
else()
    kelvane_dll_exports("${OBJDUMP}" "${DLL}" exported)
endif()
kelvane_expect_exactly("${DLL}: exports" exported EXPECTED)
