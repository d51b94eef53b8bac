# The Windows programs' resources: the icon, a version resource in Chinese with the project's
# version, and the manifest. One resource script per program, made from kuaishou-dl.rc.in.
enable_language(RC)
set(KSDL_RC_ICON "${CMAKE_CURRENT_LIST_DIR}/kuaishou-dl.ico")
set(KSDL_RC_MANIFEST "${CMAKE_CURRENT_LIST_DIR}/kuaishou-dl.manifest")

function(ksdl_add_resources target description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(KSDL_RC_NAME "${name}")
  set(KSDL_RC_FILE "${name}.exe")
  set(KSDL_RC_DESCRIPTION "${description}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/kuaishou-dl.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  # windres reads neither file through the script's own dependencies.
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${KSDL_RC_ICON};${KSDL_RC_MANIFEST}")
endfunction()

ksdl_add_resources(kuaishou-dl "快手视频下载工具（命令行）")
if(TARGET kuaishou-dl-window)
  ksdl_add_resources(kuaishou-dl-window "快手视频下载工具")
endif()
