# Warnings every target of the project is built with. Turn them into errors
# with CMAKE_COMPILE_WARNING_AS_ERROR (the test and CI presets do), which
# CMake passes as -Werror or, to MSVC, /WX.
add_library(torvikan_warnings INTERFACE)
if(MSVC)
    set(warning_flags /W4)
else()
    set(warning_flags
        -Wall
        -Wextra
        -Wpedantic
        -Wconversion
        -Wsign-conversion
        -Wshadow
        -Wnon-virtual-dtor
        -Wold-style-cast
        -Wcast-align
        -Woverloaded-virtual
        -Wnull-dereference
        -Wdouble-promotion
        -Wimplicit-fallthrough)
endif()
# C++ only: the Windows resource compiler shares the program's targets.
target_compile_options(torvikan_warnings INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:${warning_flags}>")
