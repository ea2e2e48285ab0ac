# lumo_subsystem(NAME [DEPS target...])
# Builds lumo_NAME from every .cpp in the current folder. A folder without
# sources yet becomes an interface library, so dependants link it already.
function(lumo_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(lumo_${name} STATIC ${sources})
    target_link_libraries(lumo_${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(lumo_${name} INTERFACE)
    target_link_libraries(lumo_${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
endfunction()

# lumo_test(NAME) builds tests/NAME/*.cpp into one GoogleTest executable
# linked with every library, and registers its cases with ctest.
function(lumo_test name)
  cmake_parse_arguments(ARG "" "" "LABELS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE lumo_all lumo_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    TEST_LIST test_${name}_TESTS
    PROPERTIES FIXTURES_REQUIRED media)
  # Properties holding lists do not survive the discovery's argument
  # passing, so labels and environment are set by a script that ctest runs
  # after it has read the discovered tests.
  set(env "LUMO_TESTDATA=${CMAKE_BINARY_DIR}/testdata" "LUMO_TOOL=$<TARGET_FILE:lumo-tool>"
      "LUMO_SOURCE=${CMAKE_SOURCE_DIR}" ${ARG_ENV})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_properties.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"foreach(t IN LISTS test_${name}_TESTS)
  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${name};${ARG_LABELS}\" ENVIRONMENT \"${env}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
