file(REMOVE_RECURSE
  "CMakeFiles/ksdl_core.dir/app/path_membership.cpp.o"
  "CMakeFiles/ksdl_core.dir/app/path_membership.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/app/program_dir_posix.cpp.o"
  "CMakeFiles/ksdl_core.dir/app/program_dir_posix.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/app/whole_number.cpp.o"
  "CMakeFiles/ksdl_core.dir/app/whole_number.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/config/config.cpp.o"
  "CMakeFiles/ksdl_core.dir/config/config.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/config/template.cpp.o"
  "CMakeFiles/ksdl_core.dir/config/template.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/config/yaml_tree.cpp.o"
  "CMakeFiles/ksdl_core.dir/config/yaml_tree.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/runlog/clock.cpp.o"
  "CMakeFiles/ksdl_core.dir/runlog/clock.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/runlog/runlog.cpp.o"
  "CMakeFiles/ksdl_core.dir/runlog/runlog.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/util/files.cpp.o"
  "CMakeFiles/ksdl_core.dir/util/files.cpp.o.d"
  "CMakeFiles/ksdl_core.dir/util/text.cpp.o"
  "CMakeFiles/ksdl_core.dir/util/text.cpp.o.d"
  "libksdl_core.a"
  "libksdl_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/ksdl_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
