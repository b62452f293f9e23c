# kelo_folder_library(name folder deps...): a static library of every .cpp under folder.
function(kelo_folder_library name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    # A folder whose code has not landed yet still takes part in the link order.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# kelo_test_suite(name folder deps...): one GoogleTest program of every .cpp under folder.
function(kelo_test_suite name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # The test environment (private folders) is compiled into every suite: as a member
  # of a static library nothing references it, so the linker would drop it.
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/test_environment.cpp)
  target_link_libraries(${name} PRIVATE kl_test_fixtures ${ARGN} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KELO_BUILD_DIR=${CMAKE_BINARY_DIR};KELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
