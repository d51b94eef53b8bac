# Installation and packages.
#
# Linux and other Unix-like systems: `cmake --install` lays the program out the usual way,
# bin/kuaishou-dl, share/kuaishou-dl/config.example.yaml, a desktop entry and an icon, the
# manual page, shell completions, and the copyright file and changelog; the .deb holds the
# same tree under /usr. An installed program cannot write beside itself and
# keeps config.yaml and its logs in the user's folder (~/.config/kuaishou-dl).
#
# The portable archive is one folder holding the program and config.example.yaml: unpacked
# anywhere writable, the program keeps config.yaml and its logs beside itself. It is an
# install component of its own ("portable"), left out of a plain install.
#
# Windows (the MinGW-w64 build, cmake/mingw-w64-x86_64.cmake): one folder serves both, and the
# ZIP holds it as it is. Everything is linked statically: the folder holds the window program
# 快手视频下载.exe, the console program kuaishou-dl.exe, the example, a short guide in Chinese,
# the program's own licence and those of the libraries built into it. Built without the window, the ZIP is named ...-win64-cli.

include(GNUInstallDirs)

set(KSDL_PACKAGE_MAINTAINER "kuaishou-dl maintainers <maintainers@kuaishou-dl.invalid>"
    CACHE STRING "Maintainer named in the .deb (name <address>)")

if(WIN32)
  install(TARGETS kuaishou-dl RUNTIME DESTINATION .)
  if(TARGET kuaishou-dl-window)
    install(TARGETS kuaishou-dl-window RUNTIME DESTINATION .)
  endif()
  install(FILES config.example.yaml DESTINATION .)
  # Notepad and the console of a Chinese Windows read a file without byte-order mark in the
  # local code page; the guide carries one, and Windows line ends.
  if(TARGET kuaishou-dl-window)
    set(KSDL_GUIDE_EDITION "Windows 版")
  else()
    set(KSDL_GUIDE_EDITION "Windows 命令行版")
  endif()
  configure_file(packaging/windows/使用说明.txt ${CMAKE_CURRENT_BINARY_DIR}/使用说明.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/使用说明.txt DESTINATION .)
  # The program's own licence, and those of the libraries and the runtime built into it,
  # gathered by scripts/windows-deps.sh.
  install(FILES LICENSE DESTINATION licenses RENAME kuaishou-dl.txt)
  if(NOT IS_DIRECTORY "${KSDL_MINGW_DEPS}/share/licenses")
    message(FATAL_ERROR "No licences in ${KSDL_MINGW_DEPS}/share/licenses: run scripts/windows-deps.sh")
  endif()
  install(DIRECTORY "${KSDL_MINGW_DEPS}/share/licenses/" DESTINATION licenses)
else()
  install(TARGETS kuaishou-dl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES config.example.yaml DESTINATION ${CMAKE_INSTALL_DATADIR}/kuaishou-dl COMPONENT program)
  install(FILES packaging/kuaishou-dl.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES packaging/kuaishou-dl.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)

  # The manual page (Chinese, like the program's messages), the shell completions where
  # Debian's bash, zsh and fish look for them, and the copyright file and changelog that a
  # Debian package carries. The page and the changelog are compressed as Debian keeps them,
  # when CMake configures the tree (so that a build of the program alone can be installed);
  # gzip -n leaves the time stamp out, so the package is the same from build to build.
  find_program(KSDL_GZIP gzip REQUIRED)
  set(ksdl_doc_out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  configure_file(packaging/man/kuaishou-dl.1.in ${ksdl_doc_out}/kuaishou-dl.1 @ONLY)
  configure_file(packaging/changelog ${ksdl_doc_out}/changelog COPYONLY)
  foreach(ksdl_doc kuaishou-dl.1 changelog)
    execute_process(COMMAND ${KSDL_GZIP} -9 -n -c ${ksdl_doc_out}/${ksdl_doc}
      OUTPUT_FILE ${ksdl_doc_out}/${ksdl_doc}.gz COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  install(FILES ${ksdl_doc_out}/kuaishou-dl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES packaging/completions/kuaishou-dl.bash RENAME kuaishou-dl
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT program)
  install(FILES packaging/completions/_kuaishou-dl
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT program)
  install(FILES packaging/completions/kuaishou-dl.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT program)
  install(FILES packaging/copyright ${ksdl_doc_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)

  install(TARGETS kuaishou-dl RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
  install(FILES config.example.yaml DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME kuaishou-dl)
set(CPACK_PACKAGE_VENDOR kuaishou-dl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KSDL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Download every video of one Kuaishou user's profile")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  if(NOT KSDL_BUILD_GUI)
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64-cli")
  endif()
elseif(APPLE)
  set(CPACK_GENERATOR TGZ)
else()
  set(CPACK_GENERATOR TGZ DEB)
endif()
# Which install components each generator packs (read by cpack once per generator).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_generators.cmake)
if(WIN32)
  set(CPACK_KSDL_SPLIT_LAYOUT OFF)
else()
  set(CPACK_KSDL_SPLIT_LAYOUT ON)
endif()

# The .deb. Library dependencies are read off the program by dpkg-shlibdeps where it is
# installed (dpkg-dev), so they carry this system's package names and versions; without it
# they are named by hand for Debian 12. What no library link shows is always named: a font
# with Chinese glyphs for the window, Qt's platform plugins, and the certificate authorities
# that HTTPS needs.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KSDL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"快手视频下载工具（支持命令行+图形化）
kuaishou-dl pages through one Kuaishou user's profile feed and saves each video
as an .mp4 file named from its caption and id. Videos already complete are
skipped and partial ones are resumed. It runs with a window or as one command
in a terminal; its messages are in Chinese. The feed address and the request
headers (the browser session's cookie among them) come from config.yaml, which
the user copies from /usr/share/kuaishou-dl/config.example.yaml to
~/.config/kuaishou-dl/config.yaml.")
set(ksdl_deb_depends "ca-certificates")
if(KSDL_BUILD_GUI)
  string(APPEND ksdl_deb_depends ", qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
endif()
find_program(KSDL_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(KSDL_FILE_COMMAND file)
if(KSDL_DPKG_SHLIBDEPS AND KSDL_FILE_COMMAND)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(PREPEND ksdl_deb_depends "libc6, libstdc++6, libcurl4, libyaml-0-2, libsqlite3-0, ")
  if(KSDL_BUILD_GUI)
    string(PREPEND ksdl_deb_depends "libqt6core6, libqt6gui6, libqt6widgets6, ")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ksdl_deb_depends}")

include(CPack)
