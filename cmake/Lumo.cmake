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
# linked with every library, and registers its cases with ctest. The
# support library knows the media folder, lumo-tool and the source tree.
function(lumo_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE lumo_all lumo_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES FIXTURES_REQUIRED media LABELS ${name})
endfunction()
