# One static library per source folder: vendrax_<folder>, built from every
# .cpp file in it. Sources are globbed so that a new file needs no edit here.
function(vendrax_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(vendrax_${name} STATIC ${sources})
    target_include_directories(vendrax_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vendrax_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(vendrax_${name} INTERFACE)
    target_include_directories(vendrax_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vendrax_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per test folder, <folder>_tests, from every *_test.cpp in
# it, linked with the folder's library and any helpers in tests/support.
function(vendrax_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} vendrax_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
