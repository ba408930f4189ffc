set(VELTRANE_UNITY_BATCH 16 CACHE STRING "Area sources compiled together in one translation unit")
# veltrane_area(<name> DEPS <public libs...> [PRIVATE <libs...>])
# One static library per area, from every source below the area's folder, except folders that are
# areas of their own (they hold a CMakeLists.txt, like platform/display). Kernel sources take their
# instruction-set flags from their names: *_avx2.cpp and *_avx512.cpp.
function(veltrane_area name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
  file(GLOB_RECURSE nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub ${nested})
    get_filename_component(dir ${sub} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(NOT sources)  # an area whose first sources have not come yet
    add_library(veltrane_${name} INTERFACE)
    target_include_directories(veltrane_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(veltrane_${name} INTERFACE ${A_DEPS})
    return()
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity_alone.txt alone REGEX "^[^#]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/unity_alone.txt)
  foreach(file ${alone})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "cmake/unity_alone.txt names ${file}, which is not there (moved? give its new path)")
    endif()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  if(VELTRANE_FUZZ)
    # The fuzz build leaves the pixel and signal kernels out of coverage by their path
    # (fuzz/coverage_ignorelist.txt, "src:*/kernels/*"), and the compiler knows a unity file only
    # by its own name: there the kernels compile alone.
    set(kernel_sources ${sources})
    list(FILTER kernel_sources INCLUDE REGEX "/kernels/")
    foreach(src ${kernel_sources})
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  add_library(veltrane_${name} STATIC ${sources})
  set_target_properties(veltrane_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELTRANE_UNITY_BATCH})
  # In a unity file the sources are included ones, so g++ takes a class of a source whose member
  # uses the source's anonymous namespace (an Impl's field) for a header's class and warns; it is not.
  target_compile_options(veltrane_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_include_directories(veltrane_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(veltrane_${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE})
  veltrane_header_check(${name} ${A_DEPS} ${A_PRIVATE})
  foreach(src ${sources})
    veltrane_isa_options(${src} ${src})
  endforeach()
endfunction()
# veltrane_isa_options(<file compiled> <file named>): a file of one instruction-set build
# (*_avx512, *_avx2 or *_avx, a source or a header) compiles with that build's flags.
function(veltrane_isa_options compiled named)
  if(named MATCHES "_avx512\\.(cpp|h)$")
    set_source_files_properties(${compiled} PROPERTIES COMPILE_OPTIONS
      "-mavx2;-mfma;-mavx512f;-mavx512dq;-mavx512bw;-mavx512vl")
  elseif(named MATCHES "_avx2?\\.(cpp|h)$")
    set_source_files_properties(${compiled} PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma")
  endif()
endfunction()
# veltrane_header_check(<area> <libs...>): every header of the area compiles on its own. One
# translation unit per header, holding nothing but its include, in the object library
# veltrane_headers_<area> (never a unity build, which would lend a header the includes of the file
# before it); the target header_check builds them all and is outside the default build.
function(veltrane_header_check name)
  file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub ${nested})
    get_filename_component(dir ${sub} DIRECTORY)
    file(RELATIVE_PATH area_dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    list(FILTER headers EXCLUDE REGEX "^${area_dir}/")
  endforeach()
  if(NOT headers)
    return()
  endif()
  set(units "")
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} unit)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/header_check/${unit}.cpp)
    set(text "#include \"${header}\"\n")
    if(EXISTS ${unit})
      file(READ ${unit} old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${unit} ${text})
    endif()
    # A header of one instruction-set build compiles with that build's flags, as its sources do.
    veltrane_isa_options(${unit} ${header})
    list(APPEND units ${unit})
  endforeach()
  add_library(veltrane_headers_${name} OBJECT EXCLUDE_FROM_ALL ${units})
  set_target_properties(veltrane_headers_${name} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(veltrane_headers_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(veltrane_headers_${name} PRIVATE ${ARGN})
  if(NOT TARGET header_check)
    add_custom_target(header_check)
  endif()
  add_dependencies(header_check veltrane_headers_${name})
endfunction()
# veltrane_rooms(<area> <room>...): the order of the area's sub-folders, lowest first. A room may
# include its own files and the rooms before it, never one after it; tools/check_layers.py reads the
# call and enforces it (python3 tools/check_layers.py --map prints every area's rooms and arrows).
# A room is a sub-folder directly below the area's folder, with everything under it; "." names the
# files directly in the area's folder and takes its place in the list like any room. Every room
# that holds files must be listed. Nothing is built from it.
function(veltrane_rooms name)
endfunction()
# The test programs compile as unity builds: VELTRANE_TEST_BATCH of their files at a time in one
# translation unit (0: all of a program's files in one, which is how a name clash is found). The
# files of one program therefore keep the names of their anonymous namespaces and file-static
# helpers distinct, or are named in tests/unity_alone.txt and compiled alone, like the files with
# source properties of their own (options, definitions).
set(VELTRANE_TEST_BATCH 16 CACHE STRING "Test files compiled together in one translation unit")
# veltrane_test_pch(<target> [SHARED]): every test file starts by parsing the test framework's
# headers, so they are precompiled: SHARED, once for all the test programs (the target
# veltrane_test_pch, made with the first of them: 26 programs had a copy each, a tenth of the
# g++ build's compile time); without it, for the target alone, which a program needs whose own
# flags the shared header cannot serve (a definition the system headers read, as SDL's _REENTRANT:
# -Winvalid-pch, an error in the g++ stage, names it; veltrane_test_area's OWN_PCH lists them).
# The header is compiled with the flags the test programs share (those of the directories and the
# test programs' own below).
# (ccache caches these objects only with CCACHE_SLOPPINESS=pch_defines,time_macros, which
# tools/test.sh sets.)
function(veltrane_test_pch target)
  cmake_parse_arguments(A "SHARED" "" "" ${ARGN})
  if(NOT A_SHARED)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    return()
  endif()
  if(NOT TARGET veltrane_test_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/veltrane_test_pch.cpp
         CONTENT "// The test framework's headers, precompiled for every test program.\n")
    add_library(veltrane_test_pch OBJECT ${CMAKE_BINARY_DIR}/veltrane_test_pch.cpp)
    target_link_libraries(veltrane_test_pch PRIVATE GTest::gtest GTest::gmock)
    veltrane_test_compile_options(veltrane_test_pch)
    target_precompile_headers(veltrane_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM veltrane_test_pch)
endfunction()

# veltrane_test_compile_options(<target>): the options of every test file. Line tables are all a
# failing test's backtrace needs; full debug information for the test framework's macros costs a
# quarter of the tests' compile time. The code under test is built as the program is; the test
# files themselves are not optimised: the optimiser's code generation was three quarters of a test
# file's compile time, and -O0 compiles them 40% faster than -O1 with g++ (three times faster
# instrumented under a sanitizer), while the cases, whose work is the code under test, run about as
# fast. Under a sanitizer they carry no coverage counters, which only the fuzz targets use (so the
# coverage ignore list of the fuzz build has nothing to do here). In a unity file the test files
# are included ones, so g++ takes a test class whose base is the file's anonymous-namespace fixture
# for a header's class and warns; it is not. clang stamps a precompiled header with the time it
# was made, so the compiler cache could serve neither it nor any object compiled with it: every
# clang build compiled every test file again.
function(veltrane_test_compile_options target)
  target_compile_options(${target} PRIVATE -g1 -O0 $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(VELTRANE_SANITIZE OR VELTRANE_TSAN)
    target_compile_options(${target} PRIVATE
                           "$<$<BOOL:${VELTRANE_FUZZ}>:-fno-sanitize=fuzzer-no-link;-Wno-unused-command-line-argument>")
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# veltrane_test_area(<area> [SERIAL] DEPS <libs...> [OWN_PCH <targets...>]): one GoogleTest binary per area; the test files named
# *_threads_test.cpp go into a second binary labelled "threads", which CI also runs under
# ThreadSanitizer. Tests that start their own X server (Xvfb) are named *_xvfb_test.cpp and go, with
# their helpers named xvfb_*.cpp, into <area>_xvfb_tests labelled "<area>-xvfb": run with the rest,
# and alone with -L xvfb. Files named *_manual_test.cpp (long runs such as hashing 4 GiB) go into a
# binary, <area>_manual_tests, that is built but left out of ctest: run it by hand like a benchmark.
# SERIAL: the area's tests work in the same fixed folders of the test root (the folder table's), so
# ctest runs them one at a time among themselves (beside the other areas' tests).
function(veltrane_test_area area)
  cmake_parse_arguments(A "SERIAL" "" "DEPS;OWN_PCH" ${ARGN})
  set(lock "")
  if(A_SERIAL)
    set(lock RESOURCE_LOCK ${area}-test-root)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(STRINGS ${PROJECT_SOURCE_DIR}/tests/unity_alone.txt alone REGEX "^[^#]")
  foreach(file ${alone})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "tests/unity_alone.txt names ${file}, which is not there (moved? give its new path)")
    endif()
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  set(threaded ${sources})
  list(FILTER threaded INCLUDE REGEX "_threads_test\\.cpp$")
  set(by_hand ${sources})
  list(FILTER by_hand INCLUDE REGEX "_manual_test\\.cpp$")
  set(on_xvfb ${sources})
  list(FILTER on_xvfb INCLUDE REGEX "(_xvfb_test|/xvfb_[^/]*)\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "(_(threads|manual|xvfb)_test|/xvfb_[^/]*)\\.cpp$")
  # End-to-end tests (an area's e2e/ folder) run the real program: a binary and label of their own.
  set(end_to_end ${sources})
  list(FILTER end_to_end INCLUDE REGEX "/e2e/[^/]*\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/e2e/[^/]*\\.cpp$")
  # The screenshot stage (an area's screens/ folder): a binary and label of their own, run once
  # per display back end.
  set(on_screens ${sources})
  list(FILTER on_screens INCLUDE REGEX "/screens/[^/]*\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/screens/[^/]*\\.cpp$")
  foreach(kind plain threads xvfb e2e screens manual)
    if(kind STREQUAL "plain")
      set(files ${sources})
      set(target ${area}_tests)
      set(labels ${area})
    elseif(kind STREQUAL "threads")
      set(files ${threaded})
      set(target ${area}_threads_tests)
      set(labels "${area}-threads")  # one label: ctest -L matches by regex, so both -L core and -L threads find it
    elseif(kind STREQUAL "e2e")
      set(files ${end_to_end})
      set(target ${area}_e2e_tests)
      set(labels "e2e")
    elseif(kind STREQUAL "screens")
      set(files ${on_screens})
      set(target ${area}_screens_tests)
      set(labels "screens")
    elseif(kind STREQUAL "xvfb")
      set(files ${on_xvfb})
      set(target ${area}_xvfb_tests)
      set(labels "${area}-xvfb")
    else()
      set(files ${by_hand})
      set(target ${area}_manual_tests)
    endif()
    if(files)
      add_executable(${target} ${files})
      target_link_libraries(${target} PRIVATE ${A_DEPS} veltrane_test_support GTest::gtest_main GTest::gmock)
      veltrane_test_compile_options(${target})
      if(target IN_LIST A_OWN_PCH)
        veltrane_test_pch(${target})
      else()
        veltrane_test_pch(${target} SHARED)
      endif()
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELTRANE_TEST_BATCH})

      if(kind STREQUAL "screens")
        # One run per back end: the program starts once and every window's case runs in it. The
        # desktop checks (suite DesktopWindows) have tests of their own (tests/app/CMakeLists.txt).
        # These are the longest tests, and they spend much of it waiting for frames: their cost
        # makes ctest start them first, so that the short tests fill the processors around them
        # instead of leaving them to run alone at the end.
        foreach(server headless display)
          add_test(NAME ${target}.${server} COMMAND ${target} --gtest_filter=-DesktopWindows.*)
          set_tests_properties(${target}.${server} PROPERTIES LABELS "${labels}" TIMEOUT 600 COST 1000
                               ENVIRONMENT "VELTRANE_SCREENS_SERVER=${server}")
        endforeach()
      elseif(NOT kind STREQUAL "manual")
        # Each case in a process of its own: a case that leans on what an earlier one did fails
        # here. The cases also carry the label "case" (set after their discovery, which takes no
        # list of labels).
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                             PROPERTIES LABELS "${labels}"
                             ENVIRONMENT "VELTRANE_ROOT=${CMAKE_BINARY_DIR}/test-root" ${lock})
        set(case_labels ${CMAKE_CURRENT_BINARY_DIR}/${target}_case_labels.cmake)
        file(CONFIGURE OUTPUT ${case_labels} CONTENT [[
foreach(name IN LISTS @target@_TESTS)
  set_tests_properties("${name}" PROPERTIES LABELS "@labels@;case")
endforeach()
]] @ONLY)
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${case_labels})
        # And the program whole, every case in one process, as a user runs it (label "whole"): a
        # case that leaves the process changed for a later one fails here. The g++ stage of the
        # test script runs the cases, the sanitizer stage the whole programs. A program's cost (its
        # files; the end-to-end program's runs are the longest) makes ctest start the long ones
        # first, so that the short ones fill the processors around them.
        list(LENGTH files cost)
        if(kind STREQUAL "e2e")
          set(cost 900)
        endif()
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES LABELS whole TIMEOUT 1800 COST ${cost}
                             ENVIRONMENT "VELTRANE_ROOT=${CMAKE_BINARY_DIR}/test-root" ${lock})
      endif()
    endif()
  endforeach()
endfunction()

# veltrane_linked_data(<area> TOOL <script> OUTPUT <file> SOURCE <cpp> DEFINE <macro> COMMENT <text>):
# the Python generator <script> (which may use the shared drawing and library helpers of
# tools/style_pack) writes <file> into the build tree at build time; the file becomes a source of
# veltrane_<area>, and <cpp>, which links it in with .incbin, gets its path in <macro>.
function(veltrane_linked_data area)
  cmake_parse_arguments(A "" "TOOL;OUTPUT;SOURCE;DEFINE;COMMENT" "" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${A_OUTPUT}
                     COMMAND Python3::Interpreter ${A_TOOL} ${A_OUTPUT}
                     DEPENDS ${A_TOOL} ${PROJECT_SOURCE_DIR}/tools/style_pack/drawing.py
                             ${PROJECT_SOURCE_DIR}/tools/style_pack/library_writer.py
                     COMMENT "${A_COMMENT}")
  target_sources(veltrane_${area} PRIVATE ${A_OUTPUT})
  set_source_files_properties(${A_SOURCE} PROPERTIES OBJECT_DEPENDS ${A_OUTPUT}
                              COMPILE_DEFINITIONS ${A_DEFINE}="${A_OUTPUT}")
endfunction()
