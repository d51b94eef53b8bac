# Read by cpack once for each generator, with CPACK_GENERATOR naming the one at work.
#
# On Unix-like systems the archive is the portable folder (the "portable" install component:
# the program with config.example.yaml beside it), while the .deb packs the ordinary install
# tree. On Windows both layouts are one and the same folder.
if(CPACK_KSDL_SPLIT_LAYOUT AND CPACK_GENERATOR MATCHES "^(TGZ|ZIP|TXZ|TBZ2)$")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
