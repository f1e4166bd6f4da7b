# GoogleTest from Debian's sources, built with whatever compiler this tree uses.
set(GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
if(EXISTS "${GTEST_SOURCE_DIR}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# add_unit_test(NAME [SECOND_CODE_PAGE] SOURCES... LIBS ...): one test program, one CTest
# test. Under the cross toolchain CTest runs it through the Wine wrapper (the null display
# driver). SECOND_CODE_PAGE (a program that shows, types or exchanges text) adds the test
# NAME_cp1252: the same program on a system whose code page is 1252, in prefixes of its own.
function(add_unit_test name)
  cmake_parse_arguments(T "SECOND_CODE_PAGE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(WIN32)
    # All Windows test programs share one desktop (focus, foreground, key state,
    # clipboard), so they run one at a time.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine-desktop)
    if(T_SECOND_CODE_PAGE)
      add_test(NAME ${name}_cp1252 COMMAND ${name} --gtest_color=no)
      set_tests_properties(${name}_cp1252 PROPERTIES TIMEOUT 600 ENVIRONMENT WINE_CODEPAGE=1252
                                                     RESOURCE_LOCK wine-desktop-cp1252)
    endif()
  endif()
endfunction()
