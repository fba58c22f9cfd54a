# Reading what a DLL exports, for checks run with cmake -P.

# kelvane_dll_exports(<objdump> <dll> <out-var>): the names of the DLL's
# export table, as the mingw binutils' objdump -p lists them.
function(kelvane_dll_exports objdump dll out)
    execute_process(COMMAND "${objdump}" -p "${dll}"
        OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${objdump} cannot read ${dll}: ${failure}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(names "")
    set(in_table FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
            set(in_table TRUE)
        elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
            list(APPEND names "${CMAKE_MATCH_1}")
        elseif(in_table)
            break()
        endif()
    endforeach()
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

# kelvane_dll_imports(<objdump> <file> <out-var>): the DLLs that a program or
# DLL imports from, as its import table names them.
function(kelvane_dll_imports objdump file out)
    execute_process(COMMAND "${objdump}" -p "${file}"
        OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${objdump} cannot read ${file}: ${failure}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${listing}")
    set(names "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^DLL Name: " "" name "${entry}")
        string(STRIP "${name}" name)
        list(APPEND names "${name}")
    endforeach()
    set(${out} "${names}" PARENT_SCOPE)
endfunction()
