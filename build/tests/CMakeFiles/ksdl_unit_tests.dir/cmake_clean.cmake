file(REMOVE_RECURSE
  "CMakeFiles/ksdl_unit_tests.dir/__/app/path_membership_test.cpp.o"
  "CMakeFiles/ksdl_unit_tests.dir/__/app/path_membership_test.cpp.o.d"
  "CMakeFiles/ksdl_unit_tests.dir/__/app/whole_number_test.cpp.o"
  "CMakeFiles/ksdl_unit_tests.dir/__/app/whole_number_test.cpp.o.d"
  "CMakeFiles/ksdl_unit_tests.dir/__/config/config_test.cpp.o"
  "CMakeFiles/ksdl_unit_tests.dir/__/config/config_test.cpp.o.d"
  "CMakeFiles/ksdl_unit_tests.dir/__/config/template_test.cpp.o"
  "CMakeFiles/ksdl_unit_tests.dir/__/config/template_test.cpp.o.d"
  "CMakeFiles/ksdl_unit_tests.dir/__/runlog/runlog_test.cpp.o"
  "CMakeFiles/ksdl_unit_tests.dir/__/runlog/runlog_test.cpp.o.d"
  "ksdl_unit_tests"
  "ksdl_unit_tests.pdb"
  "ksdl_unit_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/ksdl_unit_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
