# Warnings, sanitizers and the toolchain lookups every folder relies on.

add_compile_options(-Wall -Wextra -Wpedantic)

set(KELVANE_SANITIZE "" CACHE STRING
    "Sanitizers to build with, e.g. address;undefined or thread (empty: none)")
if(KELVANE_SANITIZE)
    list(JOIN KELVANE_SANITIZE "," _kelvane_san)
    add_compile_options(-fsanitize=${_kelvane_san} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_kelvane_san})
    if("undefined" IN_LIST KELVANE_SANITIZE)
        # A UBSan finding fails the test instead of scrolling past.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

# FindJNI finds nothing here unless JAVA_HOME is set; derive it from javac.
if(NOT DEFINED ENV{JAVA_HOME} AND NOT JAVA_HOME)
    find_program(KELVANE_JAVAC javac)
    if(KELVANE_JAVAC)
        file(REAL_PATH "${KELVANE_JAVAC}" _kelvane_javac_real)
        get_filename_component(_kelvane_jdk_bin "${_kelvane_javac_real}" DIRECTORY)
        get_filename_component(_kelvane_jdk "${_kelvane_jdk_bin}" DIRECTORY)
        set(JAVA_HOME "${_kelvane_jdk}" CACHE PATH "JDK used for JNI headers, libjvm and javac")
    endif()
endif()
if(JAVA_HOME)
    set(ENV{JAVA_HOME} "${JAVA_HOME}")
endif()

find_package(GTest REQUIRED)
include(GoogleTest)
