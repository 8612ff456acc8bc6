# One-line registration of the project's libraries and tests.

# The Qt headers every library compiles against precompiled. They are precompiled twice for all
# the libraries, not once per library: once as the static libraries compile, once with the hidden
# symbols of the shared ones (a header precompiled with other code-generation options would
# give its declarations the wrong visibility). GCC uses a precompiled header only where the macros
# it reads are defined as when it was built; the module macros (QT_GUI_LIB ...) and the
# libraries' own ones are not read by these QtCore headers. _REENTRANT is: libraries found
# through pkg-config hand it to their users (a no-op for glibc), so every library defines it.
set(WELO_PCH_HEADERS <QtCore/QString> <QtCore/QMap> <QtCore/QList> <QtCore/QMutex>)
function(welo_library_pch target kind)
  if(kind STREQUAL "SHARED")
    set(pch welo_library_pch_hidden)
  else()
    set(pch welo_library_pch)
  endif()
  if(NOT TARGET ${pch})
    add_library(${pch} STATIC ${PROJECT_SOURCE_DIR}/cmake/LibraryPch.cpp)
    target_link_libraries(${pch} PRIVATE Qt6::Core)
    set_target_properties(${pch} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(kind STREQUAL "SHARED")
      set_target_properties(${pch} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
    target_precompile_headers(${pch} PRIVATE ${WELO_PCH_HEADERS})
    target_compile_definitions(${pch} PRIVATE _REENTRANT)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  target_compile_definitions(${target} PRIVATE _REENTRANT)
endfunction()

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
  welo_library_pch(${name} ${kind})
  welo_unity_build(${name})
endfunction()

# The environment of every test; under -DSANITIZE it carries the sanitizers' suppressions and options.
function(welo_test_environment out)
  set(environment "QT_QPA_PLATFORM=offscreen;WELO_SOURCE_DIR=${CMAKE_SOURCE_DIR};WELO_DIST_DIR=${WELO_DIST_DIR}")
  if(SANITIZE STREQUAL "thread")
    # Accesses Qt makes itself, from the allocations and copies inside its thread pool and its
    # threaded image fills, go unchecked: Qt is not built for the sanitizer, so the order its own
    # locks give them is invisible. The project's own accesses stay checked. Tests start the
    # simulators with QProcess from a process that already runs threads, which the sanitizer
    # otherwise ends before the child has run its program.
    list(APPEND environment
         "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp ignore_noninstrumented_modules=1 die_after_fork=0")
  endif()
  string(REPLACE "," ";" sanitizers "${SANITIZE}")
  if("address" IN_LIST sanitizers)
    list(APPEND environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
    # Locals reached through a pointer or a capture after their function returned show too.
    list(APPEND environment "ASAN_OPTIONS=detect_stack_use_after_return=1")
  endif()
  if("undefined" IN_LIST sanitizers)
    # A finding fails its test instead of scrolling past in the output.
    list(APPEND environment "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()

# A test's own code is mostly expanded check macros: optimising it costs more build time than it
# saves in run time. What it tests keeps the libraries' optimisation.
set(WELO_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-O1>)

# Every QtTest source compiles against one precompiled QtTest, built once by this target. GCC
# uses a precompiled header only where the same Qt module macros are defined as when it was built,
# so each test links the same Qt modules, and the per-folder test-data paths (unused here) are
# left undefined. Libraries found through pkg-config hand their users -D_REENTRANT (a no-op for
# glibc): every test defines it, or those linking them would compile without the header. The
# header also holds the registration that turns QTEST_MAIN into an entry of the test registry.
set(WELO_QT_TEST_MODULES Qt6::Test Qt6::Widgets Qt6::Network Qt6::Sql)
set(WELO_QT_TEST_OPTIONS ${WELO_TEST_COMPILE_OPTIONS} -UQT_TESTCASE_SOURCEDIR -UQT_TESTCASE_BUILDDIR -D_REENTRANT)
set(WELO_TEST_MAIN_DIR ${PROJECT_SOURCE_DIR}/tests/testmain)
function(welo_qt_test_pch)
  if(TARGET welo_qt_test_pch)
    return()
  endif()
  add_library(welo_qt_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/QtTestPch.cpp)
  target_link_libraries(welo_qt_test_pch PRIVATE ${WELO_QT_TEST_MODULES})
  target_compile_options(welo_qt_test_pch PRIVATE ${WELO_QT_TEST_OPTIONS})
  set_target_properties(welo_qt_test_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_precompile_headers(welo_qt_test_pch PRIVATE <QtTest/QtTest> ${WELO_TEST_MAIN_DIR}/TestRegistration.h)
  # The main() of the registered tests: runs the test named like the executable.
  add_library(welo_test_main OBJECT ${WELO_TEST_MAIN_DIR}/TestMain.cpp)
  set_target_properties(welo_test_main PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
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

# What every target that compiles test sources shares: Qt modules, options, the precompiled
# QtTest and the tests' moc.
function(welo_qt_test_compile_setup target)
  target_link_libraries(${target} PRIVATE ${WELO_QT_TEST_MODULES})
  target_compile_options(${target} PRIVATE ${WELO_QT_TEST_OPTIONS})
  target_include_directories(${target} PRIVATE ${WELO_TEST_MAIN_DIR})
  welo_qt_test_pch()
  target_precompile_headers(${target} REUSE_FROM welo_qt_test_pch)
  if(WELO_TEST_MOC)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${WELO_TEST_MOC})
  endif()
  # A test includes its own moc output, so its moc compilation unit is empty: loading the
  # precompiled QtTest there would cost two seconds per test for nothing.
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                              TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# welo_qt_test(<folder> <name> [ALONE] <libs...>): tests/<folder>/<name>.cpp as a QtTest
# executable. Each test keeps its own executable, linked with what it tests. A source with its own
# main(), or marked ALONE (one built with settings of its own), is compiled into its executable
# alone. The others register their test class instead (see
# tests/testmain): at the end of the folder, the tests that reach the same shared libraries are
# compiled together eight to a unit, which shares the Qt templates and headers they all expand
# and makes the tests' build about three times cheaper; each executable then links the group's
# objects and runs its own class.
function(welo_qt_test folder name)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  file(STRINGS ${source} own_main REGEX "^int main\\(")
  cmake_parse_arguments(ARG "ALONE" "" "" ${ARGN})
  if(own_main OR ARG_ALONE OR NOT WELO_TEST_GROUPS)
    qt_add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS})
    welo_qt_test_compile_setup(${name})
    if(NOT own_main)
      target_sources(${name} PRIVATE $<TARGET_OBJECTS:welo_test_main>)
    endif()
  else()
    welo_qt_test_pch()
    add_executable(${name} $<TARGET_OBJECTS:welo_test_main>)
    target_link_libraries(${name} PRIVATE ${WELO_QT_TEST_MODULES})
    set_target_properties(${name} PROPERTIES WELO_TEST_SOURCE ${source} WELO_TEST_LIBS "${ARGN}"
                          AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    get_directory_property(grouped WELO_GROUPED_TESTS)
    if(NOT grouped)
      cmake_language(DEFER CALL welo_group_tests)
    endif()
    set_property(DIRECTORY APPEND PROPERTY WELO_GROUPED_TESTS ${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${folder}
                        BUILD_RPATH "${WELO_DIST_DIR}/bin")
  add_test(NAME ${folder}.${name} COMMAND ${name})
  welo_test_environment(environment)
  set_tests_properties(${folder}.${name} PROPERTIES LABELS ${folder} ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()
option(WELO_TEST_GROUPS "Compile the tests of a folder together (see welo_qt_test)" ON)

# Settings of one test's compilation, for tests whose source may be compiled in a group: the
# group takes the include folders and sources; definitions stay on the source alone.
function(welo_test_include_directories name)
  get_target_property(source ${name} WELO_TEST_SOURCE)
  if(source)
    set_property(TARGET ${name} APPEND PROPERTY WELO_TEST_INCLUDES ${ARGN})
  else()
    target_include_directories(${name} PRIVATE ${ARGN})
  endif()
endfunction()
function(welo_test_compile_definitions name)
  get_target_property(source ${name} WELO_TEST_SOURCE)
  if(source)
    set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS "${ARGN}")
  else()
    target_compile_definitions(${name} PRIVATE ${ARGN})
  endif()
endfunction()
function(welo_test_sources name)
  get_target_property(source ${name} WELO_TEST_SOURCE)
  if(source)
    set_property(TARGET ${name} APPEND PROPERTY WELO_TEST_EXTRA_SOURCES ${ARGN})
  else()
    target_sources(${name} PRIVATE ${ARGN})
  endif()
endfunction()

# The project's shared libraries that linking <libs> reaches, sorted, into <out>.
function(welo_shared_closure out)
  set(pending ${ARGN})
  set(visited)
  set(shared)
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(NOT TARGET ${item} OR item IN_LIST visited)
      continue()
    endif()
    list(APPEND visited ${item})
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND shared ${item})
    endif()
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
    if(NOT type STREQUAL "SHARED_LIBRARY" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    endif()
  endwhile()
  list(SORT shared)
  set(${out} "${shared}" PARENT_SCOPE)
endfunction()

# Deferred to the end of a test folder: groups its registered tests by the shared libraries they
# reach (a static library pulls in only what is used, so the group's union of them changes no
# test; a shared one would load into tests that never asked for it).
function(welo_group_tests)
  get_directory_property(tests WELO_GROUPED_TESTS)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${folder}" folder)
  set(keys)
  foreach(test IN LISTS tests)
    get_target_property(libs ${test} WELO_TEST_LIBS)
    welo_shared_closure(shared ${libs})
    string(MD5 key "${shared}")
    string(SUBSTRING ${key} 0 8 key)
    list(APPEND keys ${key})
    set(group_${key} ${group_${key}} ${test})
  endforeach()
  list(REMOVE_DUPLICATES keys)
  foreach(key IN LISTS keys)
    set(objects ${folder}_tests_${key})
    set(group_libs)
    add_library(${objects} OBJECT)
    welo_qt_test_compile_setup(${objects})
    set_target_properties(${objects} PROPERTIES UNITY_BUILD ${WELO_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
    foreach(test IN LISTS group_${key})
      get_target_property(source ${test} WELO_TEST_SOURCE)
      get_target_property(libs ${test} WELO_TEST_LIBS)
      get_target_property(includes ${test} WELO_TEST_INCLUDES)
      get_target_property(extra ${test} WELO_TEST_EXTRA_SOURCES)
      target_sources(${objects} PRIVATE ${source})
      target_link_libraries(${objects} PUBLIC ${libs})
      if(includes)
        target_include_directories(${objects} PRIVATE ${includes})
      endif()
      if(extra)
        target_sources(${objects} PRIVATE ${extra})
      endif()
      list(APPEND group_libs ${libs})
    endforeach()
    # Every executable links all its group's libraries itself: the objects of an object library
    # reach only the targets that link it directly.
    foreach(test IN LISTS group_${key})
      target_link_libraries(${test} PRIVATE ${objects} ${group_libs})
    endforeach()
    welo_unity_alone(${objects})
  endforeach()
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

# welo_bench(<name> <libs...>): bench/<name>.cpp, never run by ctest. Built by the target
# "benches" (scripts/run-benches.sh builds it), not by the default build: the tests do not need
# them, and they are a tenth of a clean build.
function(welo_bench name)
  if(NOT TARGET benches)
    add_custom_target(benches)
  endif()
  qt_add_executable(${name} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  add_dependencies(benches ${name})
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

# Shared libraries name every library they use. Under libFuzzer (WELO_FUZZ) they cannot: the
# coverage hooks and the sanitizers' runtime are linked into the fuzz program, where the
# libraries find them as they load.
if(WELO_FUZZ)
  set(WELO_NO_UNDEFINED "")
else()
  set(WELO_NO_UNDEFINED -Wl,--no-undefined)
endif()

# welo_fuzz_target(<name> CORPUS <folders...> LIBS <libs...>): tests/fuzz/<name>.cpp, which defines
# LLVMFuzzerTestOneInput. In the normal build a plain main() feeds it every file of the corpus
# folders, as the ctest test fuzz.<name>; with -DWELO_FUZZ=ON it is a libFuzzer program. Built
# by the target "fuzz_targets".
function(welo_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "CORPUS;LIBS" ${ARGN})
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  add_dependencies(fuzz_targets ${name})
  target_link_libraries(${name} PRIVATE fuzzsupport ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz
                        BUILD_RPATH "${WELO_DIST_DIR}/bin" AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  if(WELO_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # The corpus folders, one a line, for scripts/run-fuzzers.sh.
    string(REPLACE ";" "\n" folders "${ARG_CORPUS}")
    file(WRITE ${CMAKE_BINARY_DIR}/tests/fuzz/${name}.corpus "${folders}\n")
    return()
  endif()
  target_link_libraries(${name} PRIVATE fuzzreplaymain)
  add_test(NAME fuzz.${name} COMMAND ${name} ${ARG_CORPUS})
  welo_test_environment(environment)
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT "${environment}" TIMEOUT 300
                       FIXTURES_REQUIRED fuzzseeds)
endfunction()
