# Helpers shared by every subsystem: one precompiled Qt header for all targets,
# libraries per subsystem and one test executable per unit group.

# moc runs without the compiler's predefined macros (AutoMoc ran the compiler
# once per target for them): moc's output is the same byte for byte for every
# target, since none of our headers and none of Qt's that moc reads ends up
# different without them.
set(CMAKE_AUTOMOC_COMPILER_PREDEFINES OFF)

# Turns AutoMoc and AutoUic off for the targets that need neither: no Q_OBJECT,
# Q_GADGET or Q_NAMESPACE in their sources or in the headers AutoMoc would scan
# beside them (same folder and name), and no ui_*.h or moc output included.
# Such a target spent a step on scanning its sources and another on compiling
# an empty mocs_compilation.cpp (with the precompiled header: up to 3 s). Runs
# once at the end of the top folder, over every target of the project.
function(vx_skip_needless_autogen)
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            get_target_property(autouic ${target} AUTOUIC)
            if((automoc OR autouic) AND NOT "${target}" MATCHES "_autogen$")
                vx_needs_autogen(${target} needed)
                if(NOT needed)
                    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
                endif()
            endif()
        endforeach()
    endwhile()
endfunction()

# Sets <result> to TRUE when a source of <target>, or a header AutoMoc would
# scan beside it, needs moc or uic.
function(vx_needs_autogen target result)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(${result} FALSE PARENT_SCOPE)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.ui$" OR source MATCHES "\\$<")
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        # A source generated at build time cannot be read yet: keep AutoMoc.
        if(NOT EXISTS ${path})
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
        get_filename_component(folder ${path} DIRECTORY)
        get_filename_component(base ${path} NAME_WE)
        foreach(file IN ITEMS ${path} ${folder}/${base}.h ${folder}/${base}_p.h)
            if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
                file(STRINGS ${file} hits LIMIT_COUNT 1
                    REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include [\"<](ui_|moc_)|\\.moc[\">]")
                if(hits)
                    set(${result} TRUE PARENT_SCOPE)
                    return()
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vx_skip_needless_autogen)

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

# Unity builds: each library compiles its sources in batches of
# VX_UNITY_BATCH files, one unit per batch (Qt's headers and ours are read once
# per batch instead of once per file). The files of a batch share one unit, so
# names with internal linkage (anonymous namespace, static) must differ across
# the files of a library: two equal names fail to compile, two overloads of one
# name in different files could silently call the other file's function. Give
# such helpers names of their own; a file that cannot join (a clash that must
# stay, a macro it defines) goes on VX_UNITY_SEPARATE, from the source root.
# -DVX_UNITY_BUILD=OFF builds every file on its own (to find a clash, or for
# quick rebuilds of one file).
option(VX_UNITY_BUILD "Compile the sources of each library in batches" ON)
set(VX_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
set(VX_UNITY_SEPARATE
    # Helpers and constants of the same name as in another file of the library.
    archive/ApplCommands.cpp
    archive/ApplDatabase.cpp
    archive/CustomDocDatabase.cpp
    archive/DocumentColumns.cpp
    archive/VxArchiveFiles.cpp
    archive/VxArchiveSync.cpp
    archive/VxArchiveVersions.cpp
    archive/VxDBData.cpp
    archive/VxDBFieldRows.cpp
    archive/VxDBFields.cpp
    doctypes/macros/MacroValueItems.cpp
    entry/layout/LayoutLines.cpp
    foundation/files/FileFind.cpp
    foundation/settings/Configuration.cpp
    mainwindow/preview/OfficePdfConverter.cpp
    platform/data/RowsetXml.cpp
    platform/data/VxDataSet.cpp
    # GCC 12 at -O3 warns falsely (-Wstringop-overflow on an atomic load) when
    # this file shares a unit with the others.
    archive/fulltext/FullTextSearch.cpp)

# Turns on the unity build for a library and keeps VX_UNITY_SEPARATE out of it.
function(vx_unity_build target)
    if(NOT VX_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VX_UNITY_BATCH})
    # GCC spares a source's own classes this warning (a member whose type lives
    # in the anonymous namespace) but not those of the sources a batch includes.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
        if(path IN_LIST VX_UNITY_SEPARATE)
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# A static library. FOLDERS: its source folders from the source root (default:
# the folder of the calling CMakeLists.txt); the sources are given from there.
function(vx_add_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;FOLDERS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    vx_unity_build(${name})
    if(NOT A_FOLDERS)
        file(RELATIVE_PATH A_FOLDERS ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    vx_export_folders(${name} ${A_FOLDERS})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    # The precompiled header is chosen once every library is known (vx_choose_pch).
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL vx_choose_pch [[${name}]])")
endfunction()

# Sets <result> to TRUE when <target> links Qt Widgets, itself or through the
# libraries it links.
function(vx_links_widgets target result)
    set(todo ${target})
    set(seen "")
    while(todo)
        list(POP_FRONT todo current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL "Qt6::Widgets")
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${current})
            get_target_property(imported ${current} IMPORTED)
            if(NOT imported)
                get_target_property(libs ${current} LINK_LIBRARIES)
                if(libs)
                    list(APPEND todo ${libs})
                endif()
            endif()
        endif()
    endwhile()
    set(${result} FALSE PARENT_SCOPE)
endfunction()

# A library with widgets reuses the precompiled widget headers, any other the
# Qt Core and Gui ones (cmake/pch).
function(vx_choose_pch target)
    vx_links_widgets(${target} widgets)
    if(widgets)
        target_precompile_headers(${target} REUSE_FROM vx_pch_widgets)
    else()
        target_precompile_headers(${target} REUSE_FROM vx_pch)
    endif()
endfunction()

# The private MariaDB server of the tests (ctest fixture "MariaDB", registered in
# tests/support): its start writes the socket, database and user to this file.
set(VX_MARIADB_STATE_FILE ${CMAKE_BINARY_DIR}/tests/mariadb-test-server.state)

# Removes the folders Qt Test gives each target (QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR), so that all tests can share one precompiled Qt Test
# (cmake/pch). Only QFINDTESTDATA and QTEST_MAIN read them; the tests use neither.
function(vx_remove_testcase_dirs target)
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# A test's classes with Q_OBJECT live in its .cpp, which includes its own moc
# output ("tst_X.moc" for tst_X.cpp); nothing else of a test needs moc or uic.
# So each .cpp of a test gets a moc run of its own instead of AutoMoc, which per
# test ran the compiler for its predefined macros, let moc follow every include
# (some 700 headers, 1.5 s), compiled an empty mocs_compilation.cpp and waited
# for every library the test links. Without include folders moc reads the test
# file alone; its output is the same, byte for byte, for every test (moc needs
# another header only to know the enums or QObject classes of other files used
# in a Q_PROPERTY or signal, which no test declares). A .cpp without Q_OBJECT
# gets an empty .moc, so adding a class later needs no new configuration.
function(vx_moc_test_sources target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    foreach(source IN LISTS ARGN)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE)
        get_filename_component(base ${source} NAME_WE)
        add_custom_command(OUTPUT ${dir}/${base}.moc
            COMMAND Qt6::moc "-D$<JOIN:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,;-D>"
                --no-notes --output-dep-file -o ${dir}/${base}.moc ${path}
            DEPENDS ${path}
            DEPFILE ${dir}/${base}.moc.d
            COMMENT "Running moc on ${source}"
            COMMAND_EXPAND_LISTS VERBATIM)
        target_sources(${target} PRIVATE ${dir}/${base}.moc)
    endforeach()
    target_include_directories(${target} PRIVATE ${dir})
endfunction()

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
        target_precompile_headers(${name} REUSE_FROM vx_pch_tests)
    endif()
    vx_remove_testcase_dirs(${name})
    vx_moc_test_sources(${name} ${T_SOURCES})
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

# The private CUPS server of the printer tests (ctest fixture "Cups", registered
# in tests/support): its start writes the server's socket to this file, and a
# test that calls vx_require_cups finds it through VX_CUPS_TEST_SERVER.
set(VX_CUPS_STATE_FILE ${CMAKE_BINARY_DIR}/tests/cups-test-server.state)
function(vx_require_cups test)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED Cups)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "VX_CUPS_TEST_SERVER=${VX_CUPS_STATE_FILE}")
    set_property(TEST ${test} APPEND PROPERTY LABELS cups)
endfunction()

# The sanitizers' options for a registered test (cmake/VxSanitize.cmake); none
# outside the sanitizer build.
function(vx_add_sanitizer_environment test)
    if(VX_SANITIZER_ENVIRONMENT)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${VX_SANITIZER_ENVIRONMENT})
    endif()
endfunction()

# The tests of our threads for the ThreadSanitizer run (make check-tsan): the
# executable joins the target vx_tsan_tests and its tests get the label "tsan".
# Call it after vx_add_test, in the same folder.
if(NOT TARGET vx_tsan_tests)
    add_custom_target(vx_tsan_tests)
endif()
function(vx_tsan_test name)
    add_dependencies(vx_tsan_tests ${name})
    foreach(test IN ITEMS ${name} ${name}_SQLite ${name}_MariaDB)
        if(TEST ${test})
            set_property(TEST ${test} APPEND PROPERTY LABELS tsan)
        endif()
    endforeach()
endfunction()
