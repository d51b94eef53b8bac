
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/app/path_membership.cpp" "CMakeFiles/ksdl_core.dir/app/path_membership.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/app/path_membership.cpp.o.d"
  "/work/main/app/program_dir_posix.cpp" "CMakeFiles/ksdl_core.dir/app/program_dir_posix.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/app/program_dir_posix.cpp.o.d"
  "/work/main/app/whole_number.cpp" "CMakeFiles/ksdl_core.dir/app/whole_number.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/app/whole_number.cpp.o.d"
  "/work/main/config/config.cpp" "CMakeFiles/ksdl_core.dir/config/config.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/config/config.cpp.o.d"
  "/work/main/config/template.cpp" "CMakeFiles/ksdl_core.dir/config/template.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/config/template.cpp.o.d"
  "/work/main/config/yaml_tree.cpp" "CMakeFiles/ksdl_core.dir/config/yaml_tree.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/config/yaml_tree.cpp.o.d"
  "/work/main/runlog/clock.cpp" "CMakeFiles/ksdl_core.dir/runlog/clock.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/runlog/clock.cpp.o.d"
  "/work/main/runlog/runlog.cpp" "CMakeFiles/ksdl_core.dir/runlog/runlog.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/runlog/runlog.cpp.o.d"
  "/work/main/util/files.cpp" "CMakeFiles/ksdl_core.dir/util/files.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/util/files.cpp.o.d"
  "/work/main/util/text.cpp" "CMakeFiles/ksdl_core.dir/util/text.cpp.o" "gcc" "CMakeFiles/ksdl_core.dir/util/text.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
