# One static library per source folder: vendrax_<folder>, built from every
# .cpp file in it. Sources are globbed so that a new file needs no edit here.
#
# Layering is enforced by the include path: a library's public include
# directory is a folder of the build tree holding one link, <folder> ->
# src/<folder>. A library therefore sees its own headers and those of the
# libraries it links (DEPS, transitively), and an include of a higher layer
# fails to compile. Every library carries the project's compile options
# (vendrax_build_options) to whatever links it.
function(vendrax_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  set(include_dir ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${name} SYMBOLIC)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(vendrax_${name} STATIC ${sources})
    target_include_directories(vendrax_${name} PUBLIC ${include_dir})
    target_link_libraries(vendrax_${name} PUBLIC ${ARG_DEPS} vendrax_build_options)
  else()
    add_library(vendrax_${name} INTERFACE)
    target_include_directories(vendrax_${name} INTERFACE ${include_dir})
    target_link_libraries(vendrax_${name} INTERFACE ${ARG_DEPS} vendrax_build_options)
  endif()
endfunction()

# One test program per test folder, <folder>_tests, from every *_test.cpp in
# it, linked with the folder's library and the helpers of tests/support. The
# test program sees the headers of the libraries in DEPS only.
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
