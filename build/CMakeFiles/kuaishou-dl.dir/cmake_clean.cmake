file(REMOVE_RECURSE
  "CMakeFiles/kuaishou-dl.dir/app/main.cpp.o"
  "CMakeFiles/kuaishou-dl.dir/app/main.cpp.o.d"
  "CMakeFiles/kuaishou-dl.dir/app/options.cpp.o"
  "CMakeFiles/kuaishou-dl.dir/app/options.cpp.o.d"
  "kuaishou-dl"
  "kuaishou-dl.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/kuaishou-dl.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
