find_program(CLANG_FORMAT_EXE NAMES clang-format clang-format-14)
if(CLANG_FORMAT_EXE)
  file(GLOB_RECURSE KONTROLNIK_FORMAT_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
       ${CMAKE_SOURCE_DIR}/printmodule/*.cpp ${CMAKE_SOURCE_DIR}/printmodule/*.h
       ${CMAKE_SOURCE_DIR}/tools/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.h
       ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h
       ${CMAKE_SOURCE_DIR}/bench/*.cpp ${CMAKE_SOURCE_DIR}/bench/*.h
       ${CMAKE_SOURCE_DIR}/fuzz/*.cpp ${CMAKE_SOURCE_DIR}/fuzz/*.h)
  add_custom_target(format COMMAND ${CLANG_FORMAT_EXE} -i ${KONTROLNIK_FORMAT_SOURCES}
                    COMMENT "Formatting the sources with clang-format")
  if(BUILD_TESTING)
    # The sources stay as clang-format leaves them; `cmake --build build --target format` mends them.
    add_test(NAME format_check
             COMMAND ${CLANG_FORMAT_EXE} --dry-run -Werror ${KONTROLNIK_FORMAT_SOURCES})
    set_tests_properties(format_check PROPERTIES LABELS "habits")
  endif()
endif()
