# The linker of every executable. GNU ld spends most of a test executable's link
# in its symbol and debug sections; mold (deps/debian-packages.txt) or lld links
# the same in a fraction of the time. VX_LINKER=auto takes the first of them the
# compiler accepts and stays with the compiler's default when neither is there.
set(VX_LINKER auto CACHE STRING "Linker of the executables: auto, mold, lld or default")
set_property(CACHE VX_LINKER PROPERTY STRINGS auto mold lld default)

include(CheckLinkerFlag)

# Sets <result> to TRUE when the compiler links with -fuse-ld=<linker>.
function(vx_linker_usable linker result)
    check_linker_flag(CXX -fuse-ld=${linker} VX_LINKER_${linker}_USABLE)
    set(${result} ${VX_LINKER_${linker}_USABLE} PARENT_SCOPE)
endfunction()

if(VX_LINKER STREQUAL "auto")
    set(candidates mold lld)
elseif(VX_LINKER STREQUAL "default")
    set(candidates "")
else()
    set(candidates ${VX_LINKER})
endif()

set(VX_LINKER_USED "")
foreach(linker IN LISTS candidates)
    vx_linker_usable(${linker} usable)
    if(usable)
        set(VX_LINKER_USED ${linker})
        break()
    endif()
endforeach()

if(VX_LINKER_USED)
    add_link_options(-fuse-ld=${VX_LINKER_USED})
    message(STATUS "Linker: ${VX_LINKER_USED}")
elseif(NOT VX_LINKER MATCHES "^(auto|default)$")
    message(FATAL_ERROR "VX_LINKER=${VX_LINKER}: the compiler cannot link with it")
else()
    message(STATUS "Linker: the compiler's default (neither mold nor lld is usable)")
endif()
