# One-line registration of the project's libraries and tests.

set(WELO_PCH_HEADERS <QtCore/QString> <QtCore/QMap> <QtCore/QList> <QtCore/QMutex>)

# The libraries compile their sources eight to a unit: the Qt headers every source includes are
# read once per eight, which makes a clean build of the libraries about three times cheaper. Names
# private to a source (anonymous namespace, static) then meet those of the other sources of its
# folder; the sources listed in cmake/UnityAlone.cmake share such names with a neighbour and
# are compiled alone. -DWELO_UNITY_BUILD=OFF compiles every source alone.
option(WELO_UNITY_BUILD "Compile each library's sources in batches" ON)
set(WELO_UNITY_BATCH_SIZE 8)
include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)
function(welo_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${WELO_UNITY_BUILD}
                        UNITY_BUILD_BATCH_SIZE ${WELO_UNITY_BATCH_SIZE})
  # At the end of the folder, so that sources added after the library's line count too.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL welo_unity_alone [[${target}]])")
endfunction()
function(welo_unity_alone target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative IN_LIST WELO_UNITY_ALONE)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# welo_add_library(<name> STATIC|SHARED|INTERFACE [LIBS ...])
# Compiles every .cpp/.h/.ui of the calling folder (not its sub-folders). An INTERFACE library
# is a header-only folder: users get its include path and its LIBS, nothing is compiled.
function(welo_add_library name kind)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(kind STREQUAL "INTERFACE")
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  qt_add_library(${name} ${kind} ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(kind STREQUAL "SHARED")
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                          BUILD_RPATH "$ORIGIN")
  endif()
  target_precompile_headers(${name} PRIVATE ${WELO_PCH_HEADERS})
  welo_unity_build(${name})
endfunction()

# The environment of every test; under -DSANITIZE=thread or address it carries the suppressions.
function(welo_test_environment out)
  set(environment "QT_QPA_PLATFORM=offscreen;WELO_SOURCE_DIR=${CMAKE_SOURCE_DIR};WELO_DIST_DIR=${WELO_DIST_DIR}")
  if(SANITIZE STREQUAL "thread")
    list(APPEND environment "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
  elseif(SANITIZE STREQUAL "address")
    list(APPEND environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()

# A test's own code is mostly expanded check macros: optimising it costs more build time than it
# saves in run time. What it tests keeps the libraries' optimisation.
set(WELO_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-O1>)

# Every QtTest executable compiles against one precompiled QtTest, built once by this target. GCC
# uses a precompiled header only where the same Qt module macros are defined as when it was built,
# so each test links the same Qt modules, and the per-folder test-data paths (unused here) are
# left undefined. Libraries found through pkg-config hand their users -D_REENTRANT (a no-op for
# glibc): every test defines it, or those linking them would compile without the header.
set(WELO_QT_TEST_MODULES Qt6::Test Qt6::Widgets Qt6::Network Qt6::Sql)
set(WELO_QT_TEST_OPTIONS ${WELO_TEST_COMPILE_OPTIONS} -UQT_TESTCASE_SOURCEDIR -UQT_TESTCASE_BUILDDIR -D_REENTRANT)
function(welo_qt_test_pch)
  if(TARGET welo_qt_test_pch)
    return()
  endif()
  add_library(welo_qt_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/QtTestPch.cpp)
  target_link_libraries(welo_qt_test_pch PRIVATE ${WELO_QT_TEST_MODULES})
  target_compile_options(welo_qt_test_pch PRIVATE ${WELO_QT_TEST_OPTIONS})
  set_target_properties(welo_qt_test_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_precompile_headers(welo_qt_test_pch PRIVATE <QtTest/QtTest>)
endfunction()

# moc follows a file's includes to learn the macros it may meet. Through the Qt module headers a
# test pulls in, that costs it three processor seconds per test, nearly all of the tests' moc
# time, yet teaches it nothing the test classes need: their macros are moc's own. So the tests' moc runs through a wrapper that hands it the project's include
# folders only, at a fifth of a second per test, and writes the same code for every test. What
# it no longer learns from Qt's headers is which Qt classes are QObjects and the includes Qt's
# headers ask moc's output to carry: a test class whose own signals or slots take pointers to Qt
# classes across threads registers those types itself.
# -DWELO_TEST_MOC_OWN_INCLUDES=OFF gives moc every folder, to compare.
option(WELO_TEST_MOC_OWN_INCLUDES "Run the tests' moc with the project's own include folders only" ON)
if(WELO_TEST_MOC_OWN_INCLUDES)
  get_target_property(WELO_REAL_MOC Qt6::moc LOCATION)
  set(WELO_TEST_MOC ${PROJECT_BINARY_DIR}/welo-test-moc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/TestMoc.sh.in ${WELO_TEST_MOC} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)
endif()

# welo_qt_test(<folder> <name> <libs...>): tests/<folder>/<name>.cpp as a QtTest executable.
function(welo_qt_test folder name)
  qt_add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  if(WELO_TEST_MOC)
    set_target_properties(${name} PROPERTIES AUTOMOC_EXECUTABLE ${WELO_TEST_MOC})
  endif()
  target_link_libraries(${name} PRIVATE ${WELO_QT_TEST_MODULES} ${ARGN})
  target_compile_options(${name} PRIVATE ${WELO_QT_TEST_OPTIONS})
  welo_qt_test_pch()
  target_precompile_headers(${name} REUSE_FROM welo_qt_test_pch)
  # A test includes its own moc output, so its moc compilation unit is empty: loading the
  # precompiled QtTest there would cost two seconds per test for nothing.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${folder}
                        BUILD_RPATH "${WELO_DIST_DIR}/bin")
  add_test(NAME ${folder}.${name} COMMAND ${name})
  welo_test_environment(environment)
  set_tests_properties(${folder}.${name} PROPERTIES LABELS ${folder} ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

# welo_gtest(<folder> <name> <libs...>): tests/<folder>/<name>.cpp as a GoogleTest executable.
function(welo_gtest folder name)
  find_package(GTest REQUIRED)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARGN})
  target_compile_options(${name} PRIVATE ${WELO_TEST_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${folder}
                        BUILD_RPATH "${WELO_DIST_DIR}/bin")
  add_test(NAME ${folder}.${name} COMMAND ${name})
  welo_test_environment(environment)
  set_tests_properties(${folder}.${name} PROPERTIES LABELS ${folder} ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

# welo_bench(<name> <libs...>): bench/<name>.cpp, built but never run by ctest.
function(welo_bench name)
  qt_add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                        BUILD_RPATH "${WELO_DIST_DIR}/bin")
endfunction()

# welo_add_plain_library(<name> STATIC|SHARED|OBJECT [LIBS ...]): a library without Qt, for the
# cloud-streaming SDK. Compiles every .cpp/.c/.h of the calling folder; a shared one exports only
# what its export macro marks. Tests link the OBJECT form to reach the internals.
function(welo_add_plain_library name kind)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} ${kind} ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
                        CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(kind STREQUAL "SHARED")
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN")
  endif()
  welo_unity_build(${name})
endfunction()
