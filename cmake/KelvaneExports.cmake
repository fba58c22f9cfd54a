# Reading what a library exports and imports: for checks run with cmake -P,
# and at configure time.

# _kelvane_tool_lines(<out-var> <command>...): the lines a binutils tool
# prints about a file; a tool that fails ends the script.
function(_kelvane_tool_lines out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed: ${failure}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# kelvane_dll_export_ordinals(<objdump> <dll> <out-var>): the named exports
# of the DLL as name=ordinal, as the mingw binutils' objdump -p lists them:
# the export table's ordinal base plus each name's index into its addresses.
function(kelvane_dll_export_ordinals objdump dll out)
    _kelvane_tool_lines(lines "${objdump}" -p "${dll}")
    set(entries "")
    set(base "")
    set(in_table FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "Ordinal Base ([0-9]+)")
            set(base "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
            set(in_table TRUE)
        elseif(in_table AND base AND line MATCHES "^[ \t]*\\[ *([0-9]+)\\] (.+)$")
            math(EXPR ordinal "${base} + ${CMAKE_MATCH_1}")
            list(APPEND entries "${CMAKE_MATCH_2}=${ordinal}")
        elseif(in_table)
            break()
        endif()
    endforeach()
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# kelvane_dll_exports(<objdump> <dll> <out-var>): the names of the DLL's
# export table.
function(kelvane_dll_exports objdump dll out)
    kelvane_dll_export_ordinals("${objdump}" "${dll}" entries)
    list(TRANSFORM entries REPLACE "=[0-9]+$" "")
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# kelvane_dll_imports(<objdump> <file> <out-var>): the DLLs that a program or
# DLL imports from, as its import table names them.
function(kelvane_dll_imports objdump file out)
    _kelvane_tool_lines(lines "${objdump}" -p "${file}")
    set(names "")
    foreach(line IN LISTS lines)
        if(line MATCHES "DLL Name: (.+)$")
            string(STRIP "${CMAKE_MATCH_1}" name)
            list(APPEND names "${name}")
        endif()
    endforeach()
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

# kelvane_dll_imports_from(<objdump> <file> <dll> <names-var> <ordinals-var>):
# what the program or DLL imports from the named DLL (compared case-blind):
# the entries bound by name and, separately, those bound by ordinal alone.
function(kelvane_dll_imports_from objdump file dll names_out ordinals_out)
    _kelvane_tool_lines(lines "${objdump}" -p "${file}")
    string(TOLOWER "${dll}" wanted)
    set(names "")
    set(ordinals "")
    set(in_dll FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "DLL Name: (.+)$")
            string(STRIP "${CMAKE_MATCH_1}" name)
            string(TOLOWER "${name}" name)
            if(name STREQUAL wanted)
                set(in_dll TRUE)
            else()
                set(in_dll FALSE)
            endif()
        elseif(in_dll AND line MATCHES "^[ \t]*$")
            set(in_dll FALSE)
        elseif(in_dll AND line MATCHES "^[ \t]*80000000[0-9a-fA-F]*[ \t]+([0-9a-fA-F]+)[ \t]+<none>")
            # The lookup entry's top bit: an ordinal, shown in hex.
            math(EXPR ordinal "0x${CMAKE_MATCH_1}")
            list(APPEND ordinals "${ordinal}")
        elseif(in_dll AND line MATCHES "^[ \t]*[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+([A-Za-z_][A-Za-z0-9_@?$]*)")
            list(APPEND names "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${names_out} "${names}" PARENT_SCOPE)
    set(${ordinals_out} "${ordinals}" PARENT_SCOPE)
endfunction()

# kelvane_def_ordinals(<def file> <names-var> <numbers-var>): the exports of a
# module-definition file that carry an ordinal ("name @number"), in order.
function(kelvane_def_ordinals def names_out numbers_out)
    file(STRINGS "${def}" lines REGEX "^[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]+@[0-9]+")
    set(names "")
    set(numbers "")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+@([0-9]+)" entry "${line}")
        list(APPEND names "${CMAKE_MATCH_1}")
        list(APPEND numbers "${CMAKE_MATCH_2}")
    endforeach()
    set(${names_out} "${names}" PARENT_SCOPE)
    set(${numbers_out} "${numbers}" PARENT_SCOPE)
endfunction()

# kelvane_java_natives(<java source> <out-var>): the JNI names of the native
# methods the class declares, for the class of that file in
# com.brindoval.kelvane.instrument.
function(kelvane_java_natives source out)
    get_filename_component(java_class "${source}" NAME_WE)
    file(STRINGS "${source}" native_lines REGEX " native ")
    set(natives "")
    foreach(line IN LISTS native_lines)
        if(line MATCHES " native [^ (]+ ([A-Za-z0-9_]+)\\(")
            list(APPEND natives "Java_com_brindoval_kelvane_instrument_${java_class}_${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out} "${natives}" PARENT_SCOPE)
endfunction()

# kelvane_elf_exports(<nm> <library> <out-var>): the names a shared library
# exports (its defined dynamic symbols).
function(kelvane_elf_exports nm library out)
    _kelvane_tool_lines(lines "${nm}" -D --defined-only "${library}")
    set(names "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
            list(APPEND names "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

# kelvane_expect_exactly(<what> <actual-var> <expected-var>): fails the script
# naming what is there beyond the expected and what is missing.
function(kelvane_expect_exactly what actual_var expected_var)
    set(unexpected "${${actual_var}}")
    if(${expected_var})
        list(REMOVE_ITEM unexpected ${${expected_var}})
    endif()
    set(missing "${${expected_var}}")
    if(${actual_var})
        list(REMOVE_ITEM missing ${${actual_var}})
    endif()
    if(unexpected OR missing)
        list(JOIN unexpected "\n  " unexpected_text)
        list(JOIN missing "\n  " missing_text)
        message(FATAL_ERROR "${what}:\nthere but not expected:\n  ${unexpected_text}\nexpected but not there:\n  ${missing_text}")
    endif()
    list(LENGTH ${actual_var} count)
    message(STATUS "${what}: ${count}, exactly those expected")
endfunction()
