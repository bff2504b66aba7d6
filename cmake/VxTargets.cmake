# Helpers shared by every subsystem: one precompiled Qt header for all targets,
# libraries per subsystem and one test executable per unit group.

# The folders of a library, offered to the targets that link it under their path
# from the source root ("platform/data/DbConnection.h"). Each library gets an
# include folder of its own in the build tree that holds links to just its source
# folders, so a target cannot include a header of a library it does not link.
function(vx_export_folders name)
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    foreach(folder IN LISTS ARGN)
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(${name} PUBLIC ${root})
endfunction()

# A static library. FOLDERS: its source folders from the source root (default:
# the folder of the calling CMakeLists.txt); the sources are given from there.
function(vx_add_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;FOLDERS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    if(NOT A_FOLDERS)
        file(RELATIVE_PATH A_FOLDERS ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    vx_export_folders(${name} ${A_FOLDERS})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    target_precompile_headers(${name} REUSE_FROM vx_pch)
endfunction()

# The private MariaDB server of the tests (ctest fixture "MariaDB", registered in
# tests/support): its start writes the socket, database and user to this file.
set(VX_MARIADB_STATE_FILE ${CMAKE_BINARY_DIR}/tests/mariadb-test-server.state)

# A Qt Test executable, registered with ctest and labelled by subsystem.
# WIDGETS: the test creates widgets (VX_TEST_MAIN_WIDGETS or VX_TEST_MAIN_X11,
# tests/support/WidgetTestMain.h); without it the test links no widgets and
# starts with VX_TEST_MAIN or VX_TEST_MAIN_GUI (tests/support/VxTestMain.h).
# UNPRIVILEGED: its cases need an ordinary user (read-only files, missing
# rights); when the tests run as root it runs as "nobody".
# MARIADB: the test needs the private MariaDB server (see vx_require_mariadb).
# ENGINES SQLite MariaDB: one ctest entry per database engine, named
# <name>_<engine>, each with VX_TEST_ENGINE=<engine> in its environment; the
# MariaDB entry needs the server.
function(vx_add_test name)
    cmake_parse_arguments(T "WIDGETS;UNPRIVILEGED;MARIADB" "LABEL" "SOURCES;LIBS;ENGINES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    if(T_WIDGETS)
        target_link_libraries(${name} PRIVATE vx_testsupport_widgets ${T_LIBS})
        target_precompile_headers(${name} REUSE_FROM vx_pch_test)
    else()
        target_link_libraries(${name} PRIVATE vx_testsupport ${T_LIBS})
        target_precompile_headers(${name} REUSE_FROM vx_pch)
    endif()
    if(T_UNPRIVILEGED)
        set(command ${PROJECT_SOURCE_DIR}/tests/support/run-unprivileged.sh $<TARGET_FILE:${name}>)
    else()
        set(command ${name})
    endif()
    if(NOT T_ENGINES)
        add_test(NAME ${name} COMMAND ${command})
        set_tests_properties(${name} PROPERTIES
            LABELS "${T_LABEL}"
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            TIMEOUT 300)
        if(T_MARIADB)
            vx_require_mariadb(${name})
        endif()
        vx_add_sanitizer_environment(${name})
        return()
    endif()
    foreach(engine IN LISTS T_ENGINES)
        if(NOT engine MATCHES "^(SQLite|MariaDB)$")
            message(FATAL_ERROR "vx_add_test(${name}): unknown engine \"${engine}\"")
        endif()
        add_test(NAME ${name}_${engine} COMMAND ${command})
        set_tests_properties(${name}_${engine} PROPERTIES
            LABELS "${T_LABEL}"
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VX_TEST_ENGINE=${engine}"
            TIMEOUT 300)
        if(engine STREQUAL "MariaDB" OR T_MARIADB)
            vx_require_mariadb(${name}_${engine})
        endif()
        vx_add_sanitizer_environment(${name}_${engine})
    endforeach()
endfunction()

# Makes a registered test wait for the private MariaDB server and tells it where
# the server's description lies (VX_MARIADB_TEST_SERVER). ctest starts the
# server once before the first such test and stops it after the last, also when
# tests failed.
function(vx_require_mariadb test)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED MariaDB)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
        "VX_MARIADB_TEST_SERVER=${VX_MARIADB_STATE_FILE}")
    set_property(TEST ${test} APPEND PROPERTY LABELS mariadb)
endfunction()

# The sanitizers' options for a registered test (cmake/VxSanitize.cmake); none
# outside the sanitizer build.
function(vx_add_sanitizer_environment test)
    if(VX_SANITIZER_ENVIRONMENT)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${VX_SANITIZER_ENVIRONMENT})
    endif()
endfunction()
