# Helpers shared by every folder.

# varomindel_library(NAME DEPS...): a static library from every .cpp in the calling folder
# (and its subfolders listed in SUBDIRS), with the source root on the include path.
function(varomindel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND srcs ${more})
  endforeach()
  if(NOT srcs)
    # A folder whose sources have not landed yet still configures.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# varomindel_tests(DEPS...): one GoogleTest executable per test_*.cpp in the calling folder,
# each registered with CTest under <folder>.<file>. Files named test_threaded_*.cpp also get
# the label "threaded" (they run again under ThreadSanitizer in CI).
function(varomindel_tests)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${folder}_${stem})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${folder}.${stem} COMMAND ${exe})
    set_tests_properties(${folder}.${stem} PROPERTIES
      ENVIRONMENT "VAROMINDEL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp_${stem}"
      TIMEOUT 600)
    if(stem MATCHES "^test_threaded_")
      set_tests_properties(${folder}.${stem} PROPERTIES LABELS threaded)
      add_dependencies(threaded-tests ${exe})
    endif()
  endforeach()
endfunction()
