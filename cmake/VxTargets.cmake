# Helpers shared by every subsystem: one precompiled Qt header for all targets,
# libraries per subsystem and one test executable per unit group.

# A static library of one subsystem.
function(vx_add_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    target_precompile_headers(${name} REUSE_FROM vx_pch)
endfunction()

# A Qt Test executable, registered with ctest and labelled by subsystem.
# UNPRIVILEGED: its cases need an ordinary user (read-only files, missing
# rights); when the tests run as root it runs as "nobody".
function(vx_add_test name)
    cmake_parse_arguments(T "UNPRIVILEGED" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE vx_testsupport ${T_LIBS})
    target_precompile_headers(${name} REUSE_FROM vx_pch_test)
    if(T_UNPRIVILEGED)
        add_test(NAME ${name}
            COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-unprivileged.sh $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${T_LABEL}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT 300)
endfunction()
