# One static library per module; its *_test.cpp files form one GoogleTest executable.
#
#   ih_module(NAME engine_core DEPS engine_math [LIBS SQLite::SQLite3] [TEST_LIBS ...])
#
# Types register themselves from static objects in their own .cpp files, so every
# executable links the modules it uses as whole archives (ih_link_modules).

set_property(GLOBAL PROPERTY IH_ALL_MODULES "")

function(ih_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;LIBS;TEST_LIBS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM srcs ${tests})
  endif()
  file(GLOB test_helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.cpp)
  add_library(${M_NAME} STATIC ${srcs})
  target_include_directories(${M_NAME} PUBLIC ${IH_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} ${M_LIBS})
  set_property(TARGET ${M_NAME} PROPERTY IH_IS_MODULE TRUE)
  set_property(TARGET ${M_NAME} PROPERTY IH_MODULE_DEPS "${M_DEPS}")
  set_property(GLOBAL APPEND PROPERTY IH_ALL_MODULES ${M_NAME})
  if(tests)
    add_executable(${M_NAME}_tests ${tests} ${test_helpers})
    # Test dependencies may be modules defined later; linked by ih_finish_links once every folder is known.
    string(REPLACE ";" "," deps "${M_NAME};${M_TEST_DEPS}")
    set_property(GLOBAL APPEND PROPERTY IH_PENDING_LINKS "${M_NAME}_tests=${deps}")
    target_link_libraries(${M_NAME}_tests PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${M_TEST_LIBS})
    gtest_discover_tests(${M_NAME}_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "IH_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
  endif()
endfunction()

# Collects a module and everything it depends on, depth first.
function(ih_collect_modules out)
  set(result "")
  set(stack ${ARGN})
  while(stack)
    list(POP_FRONT stack m)
    if(NOT TARGET ${m})
      continue()
    endif()
    get_property(is_mod TARGET ${m} PROPERTY IH_IS_MODULE)
    if(NOT is_mod)
      continue()
    endif()
    if(m IN_LIST result)
      continue()
    endif()
    list(APPEND result ${m})
    get_property(deps TARGET ${m} PROPERTY IH_MODULE_DEPS)
    list(APPEND stack ${deps})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(ih_link_modules target)
  ih_collect_modules(mods ${ARGN})
  set(archives "")
  foreach(m ${mods})
    list(APPEND archives $<TARGET_FILE:${m}>)
  endforeach()
  add_dependencies(${target} ${mods})
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive ${mods})
endfunction()

function(ih_finish_links)
  get_property(pending GLOBAL PROPERTY IH_PENDING_LINKS)
  foreach(entry ${pending})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 target)
    list(GET parts 1 deps)
    string(REPLACE "," ";" deps "${deps}")
    ih_link_modules(${target} ${deps})
  endforeach()
endfunction()
