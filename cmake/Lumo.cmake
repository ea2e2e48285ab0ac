# lumo_subsystem(NAME [DEPS target...] [LINUX file...] [WINDOWS pattern...])
# Builds lumo_NAME from every .cpp in the current folder. A folder without
# sources yet becomes an interface library, so dependants link it already.
# The LINUX files are left out of the Windows build, which takes the files
# the WINDOWS patterns match (e.g. win32/*.cpp) instead.
function(lumo_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;LINUX;WINDOWS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    foreach(file ${ARG_LINUX})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    foreach(pattern ${ARG_WINDOWS})
      file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
      list(APPEND sources ${more})
    endforeach()
  endif()
  if(sources)
    add_library(lumo_${name} STATIC ${sources})
    target_link_libraries(lumo_${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(lumo_${name} INTERFACE)
    target_link_libraries(lumo_${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
endfunction()

# lumo_test(NAME LINKS target... [LINUX file...] [LINUX_CASES Suite.Case...])
# builds tests/NAME/*.cpp into one GoogleTest executable linked with the
# LINKS (the subsystems whose headers its files include), and registers its
# cases with ctest. The support library knows the media folder, lumo-tool
# and the source tree. The Windows build leaves out the LINUX files and
# cases and labels the cases "windows-NAME" (ctest -L windows runs them
# under wine).
function(lumo_test name)
  cmake_parse_arguments(ARG "" "" "LINKS;LINUX;LINUX_CASES" ${ARGN})
  if(NOT ARG_LINKS)
    message(FATAL_ERROR "lumo_test(${name}): name the subsystems it includes after LINKS")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(fixture media)
  set(labels ${name})
  set(filter "*")
  if(WIN32)
    list(TRANSFORM ARG_LINUX PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM sources ${ARG_LINUX})
    set(fixture windows_media)
    set(labels windows-${name})
    if(ARG_LINUX_CASES)
      list(JOIN ARG_LINUX_CASES ":" cases)
      set(filter "-${cases}")
    endif()
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LINKS} lumo_testsupport GTest::gtest GTest::gtest_main
    GTest::gmock)
  if(WIN32)
    lumo_windows_manifest(test_${name})
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 120 TEST_FILTER ${filter}
    PROPERTIES FIXTURES_REQUIRED ${fixture} LABELS ${labels})
endfunction()
