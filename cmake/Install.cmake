# Installation and the Debian package: the programs, their manual pages, a
# desktop entry with its AppStream metadata, an icon, the udev rule example,
# and the headless panel's systemd user units (the unnamed panel, and a
# template for named instances).
include(GNUInstallDirs)

set(AD9854_PACKAGE_NAME ad9854-panel)
set(AD9854_HOMEPAGE "https://ad9854.github.io/ad9854-panel/" CACHE STRING
    "Project home page, named in the package and the AppStream metadata")
set(AD9854_APPSTREAM_ID "io.github.ad9854.panel" CACHE STRING
    "AppStream component id (reverse DNS of the home page)")
set(AD9854_MAINTAINER "AD9854 panel developers <ad9854-panel@users.noreply.github.com>" CACHE STRING
    "Maintainer of the Debian package (name <address>)")
set(CPACK_PACKAGE_CONTACT "${AD9854_MAINTAINER}")
# The package's documentation folder is named after the package, not the project.
set(AD9854_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${AD9854_PACKAGE_NAME})
set(AD9854_GENERATED ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS ad9854 ad9854-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The headless panel as a systemd user service (remote control only), and one
# per named instance: ad9854-headless@NAME.service.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ad9854-headless.service
              ${PROJECT_SOURCE_DIR}/packaging/ad9854-headless@.service
        DESTINATION lib/systemd/user)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ad9854.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ad9854.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${PROJECT_SOURCE_DIR}/packaging/ad9854.metainfo.xml.in
               ${AD9854_GENERATED}/${AD9854_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${AD9854_GENERATED}/${AD9854_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian wants documentation compressed with gzip -9n (no name, no timestamp),
# so the package is the same whenever it is built.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(ad9854_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${AD9854_GENERATED}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${AD9854_GENERATED}/changelog @ONLY)
ad9854_gzip(${AD9854_GENERATED}/changelog ${AD9854_GENERATED}/changelog.gz)
install(FILES ${AD9854_GENERATED}/copyright ${AD9854_GENERATED}/changelog.gz DESTINATION ${AD9854_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-ad9854.rules.example DESTINATION ${AD9854_DOCDIR}/examples)

# Manual pages, one scdoc source each, turned into roff when the programs are built.
find_program(SCDOC_PROGRAM scdoc REQUIRED)
set(AD9854_MAN_PAGES)
foreach(page ad9854 ad9854-board ad9854-ctl)
  set(source ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.scd)
  set(roff ${AD9854_GENERATED}/man/${page}.1)
  add_custom_command(OUTPUT ${roff}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${AD9854_GENERATED}/man
    COMMAND ${SCDOC_PROGRAM} < ${source} > ${roff}
    DEPENDS ${source} VERBATIM)
  ad9854_gzip(${roff} ${roff}.gz)
  list(APPEND AD9854_MAN_PAGES ${roff}.gz)
endforeach()
add_custom_target(ad9854_docs ALL DEPENDS ${AD9854_MAN_PAGES} ${AD9854_GENERATED}/changelog.gz)
install(FILES ${AD9854_GENERATED}/man/ad9854.1.gz ${AD9854_GENERATED}/man/ad9854-board.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The command-line client comes from its own folder; its page is installed only
# when it is built. Checked once the whole project is read, whatever the order.
function(ad9854_install_client)
  if(TARGET ad9854-ctl)
    install(TARGETS ad9854-ctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${AD9854_GENERATED}/man/ad9854-ctl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ad9854_install_client)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${AD9854_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "AD9854 panel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended part; CPack puts the summary above it and indents the lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop control panel for a signal generator built around an Analog Devices
AD9854 direct digital synthesizer, whose controller is reached through a
serial port: single tone, frequency sweep, the control register and direct
register writes. Includes ad9854-board, a virtual board on a pseudo-terminal
that decodes every frame the panel sends.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${AD9854_HOMEPAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
