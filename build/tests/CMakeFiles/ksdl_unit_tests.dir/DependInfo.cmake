
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/app/path_membership_test.cpp" "tests/CMakeFiles/ksdl_unit_tests.dir/__/app/path_membership_test.cpp.o" "gcc" "tests/CMakeFiles/ksdl_unit_tests.dir/__/app/path_membership_test.cpp.o.d"
  "/work/main/app/whole_number_test.cpp" "tests/CMakeFiles/ksdl_unit_tests.dir/__/app/whole_number_test.cpp.o" "gcc" "tests/CMakeFiles/ksdl_unit_tests.dir/__/app/whole_number_test.cpp.o.d"
  "/work/main/config/config_test.cpp" "tests/CMakeFiles/ksdl_unit_tests.dir/__/config/config_test.cpp.o" "gcc" "tests/CMakeFiles/ksdl_unit_tests.dir/__/config/config_test.cpp.o.d"
  "/work/main/config/template_test.cpp" "tests/CMakeFiles/ksdl_unit_tests.dir/__/config/template_test.cpp.o" "gcc" "tests/CMakeFiles/ksdl_unit_tests.dir/__/config/template_test.cpp.o.d"
  "/work/main/runlog/runlog_test.cpp" "tests/CMakeFiles/ksdl_unit_tests.dir/__/runlog/runlog_test.cpp.o" "gcc" "tests/CMakeFiles/ksdl_unit_tests.dir/__/runlog/runlog_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/CMakeFiles/ksdl_core.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
