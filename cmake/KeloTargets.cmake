# The layers of src/ and how the build holds them apart (ARCHITECTURE.md explains the table in
# the top-level CMakeLists.txt).
#
# Every layer gets its own include root under <build>/layers/<layer>/, holding only a link to its
# own folder, spelt as under src/ ("core/KLDatabase.h", "platform/data/Query.h"). A target sees the
# roots of the layers it links and nothing else, so a header of a layer it may not use is simply
# not there and a wrong-way include fails to compile. Each layer's library is also linked once as
# a shared object with --no-undefined against the layers it declares only, so a wrong-way call
# fails to link.

# Makes `link` a symbolic link to `target` (replacing what was there).
function(kelo_make_link target link)
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(IS_SYMLINK ${link} OR EXISTS ${link})
    file(REMOVE ${link})
  endif()
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# kelo_library_code(<target>): the library's own code (not a test or a benchmark) gets
# KELO_LIBRARY_OPTIONS and, in a build with the fuzz targets, libFuzzer's coverage, which the
# targets' driver reads and any other program's sanitizer run-time ignores.
function(kelo_library_code target)
  target_compile_options(${target} PRIVATE ${KELO_LIBRARY_OPTIONS})
  if(KELO_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# kelo_layer(<layer> <folder> [USES <layers>...] [LIBS <libraries>...])
#   kl_<layer>          the static library of every .cpp under <folder> (an interface library
#                       while the folder holds no code yet)
#   kl_<layer>_headers  the include roots of the layer and of every layer it uses
#   kl_<layer>_tests    the include roots of the test helpers of tests/<same folder> of the layer
#                       and of the layers it uses ("platform/rtl/ScratchFolderProva.h")
function(kelo_layer layer folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;LIBS")
  set(name kl_${layer})
  file(RELATIVE_PATH spelling ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/${folder})

  set(root ${CMAKE_BINARY_DIR}/layers/src/${layer})
  kelo_make_link(${CMAKE_SOURCE_DIR}/${folder} ${root}/${spelling})
  add_library(${name}_headers INTERFACE)
  target_include_directories(${name}_headers INTERFACE ${root})

  set(test_root ${CMAKE_BINARY_DIR}/layers/tests/${layer})
  file(MAKE_DIRECTORY ${test_root})
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${spelling})
    kelo_make_link(${CMAKE_SOURCE_DIR}/tests/${spelling} ${test_root}/${spelling})
  endif()
  add_library(${name}_tests INTERFACE)
  target_include_directories(${name}_tests INTERFACE ${test_root})

  set(used)
  foreach(u ${arg_USES})
    if(NOT TARGET kl_${u})
      message(FATAL_ERROR "Layer ${layer} uses ${u}, which is not declared before it")
    endif()
    target_link_libraries(${name}_headers INTERFACE kl_${u}_headers)
    target_link_libraries(${name}_tests INTERFACE kl_${u}_tests)
    list(APPEND used kl_${u})
  endforeach()

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    kelo_library_code(${name})
    target_link_libraries(${name} PUBLIC ${name}_headers ${used} ${arg_LIBS})
    if(KELO_PCH)
      target_precompile_headers(${name} PRIVATE ${KELO_PCH_STD})
      if(layer STREQUAL "core" OR "core" IN_LIST arg_USES)
        target_precompile_headers(${name} PRIVATE ${KELO_PCH_CORE})
      endif()
      if(layer STREQUAL "automation")
        target_precompile_headers(${name} PRIVATE ${KELO_PCH_AUTOMATION})
      endif()
    endif()
    kelo_layer_link_check(${name})
  else()
    # A folder whose code has not landed yet still takes part in the link order.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${name}_headers ${used} ${arg_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KELO_LAYERS ${layer})
endfunction()

# A shared object of the whole static library `name`, linked with --no-undefined against what
# `name` links and nothing else: a call into a layer it does not declare leaves an undefined
# symbol and fails the build.
function(kelo_layer_link_check name)
  set(empty ${CMAKE_BINARY_DIR}/layers/link_check.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "// Every symbol of the layer's library must resolve from what it declares.\n")
  endif()
  add_library(${name}_link_check SHARED ${empty})
  target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  target_link_options(${name}_link_check PRIVATE -Wl,--no-undefined)
  if(KELO_RUNTIME_FROM_PROGRAM AND KELO_SANITIZE)
    # The shared run-time of AddressSanitizer (with UndefinedBehaviorSanitizer's) resolves the
    # sanitizers' references, so that only the layer's own are left to check; the check is never
    # loaded.
    target_link_options(${name}_link_check PRIVATE -shared-libasan)
  endif()
  set_target_properties(${name}_link_check PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
endfunction()

# kelo_header_view(<name> <headers>...): an interface target whose include root holds only the
# given headers of src/ (spelt as under src/), for a target that may see nothing else.
function(kelo_header_view name)
  set(root ${CMAKE_BINARY_DIR}/layers/src/${name})
  foreach(h ${ARGN})
    kelo_make_link(${CMAKE_SOURCE_DIR}/src/${h} ${root}/${h})
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${root})
endfunction()

# kelo_test_suite(<name> <folder> <libraries>...): one GoogleTest program of every .cpp under
# tests/<folder>, seeing and linking only the given libraries (a layer's kl_<layer> and
# kl_<layer>_tests, the fixtures of its level).
function(kelo_test_suite name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(KELO_SANITIZE_THREAD)
    # The ThreadSanitizer build runs only the tests whose name holds "Thread"
    # (scripts/test-threads.sh): it compiles the test files that spell "Thread" and every helper
    # that is not a test file, and looks at the test files again when one of them changes.
    set(kept)
    foreach(src ${srcs})
      get_filename_component(file ${src} NAME)
      file(STRINGS ${src} threaded REGEX "Thread" LIMIT_COUNT 1)
      if(threaded OR NOT file MATCHES "Test\\.cpp$")
        list(APPEND kept ${src})
      endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${srcs})
    set(srcs ${kept})
  endif()
  # The test environment (private folders) is linked into every suite: as a member of a static
  # library nothing references it, so the linker would drop it; the objects of an object library
  # are linked whole. So is the main that can run the tests in processes of their own
  # (tests/TestMain.cpp). Both are compiled once for all the suites.
  if(NOT TARGET kl_test_main)
    add_library(kl_test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/TestEnvironment.cpp
      ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
    target_link_libraries(kl_test_main PRIVATE GTest::gtest)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE kl_test_main ${ARGN} GTest::gmock GTest::gtest)
  if(KELO_PCH)
    target_precompile_headers(${name} PRIVATE ${KELO_PCH_STD} <gtest/gtest.h> <fstream> <sstream> <thread> <tuple>)
  endif()
  target_compile_definitions(${name} PRIVATE
    KELO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KELO_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # Tests run in processes of their own (under ctest each starts the program anew): a
  # position-dependent program starts without the millions of load-time relocations the
  # sanitizers' data would need in a position-independent one (half the start-up of the largest
  # suites).
  target_link_options(${name} PRIVATE -no-pie)
  # The label tells these tests from the other ctest tests (scripts/test.sh runs the programs
  # itself); listing a large sanitized program takes longer than the default 5 s on a busy machine.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS googletest
               ENVIRONMENT "KELO_BUILD_DIR=${CMAKE_BINARY_DIR};KELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
