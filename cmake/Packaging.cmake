# Debian packages: quorvix (the desktop program) and quorvix-server (the service as a systemd unit).
# Built by scripts/package.sh; install paths follow CMAKE_INSTALL_PREFIX (/usr for packages).
include(GNUInstallDirs)

set(pkg ${CMAKE_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)

# Texts that carry the version, and manual pages compressed as Debian wants them.
configure_file(${pkg}/in.quorvix.Quorvix.metainfo.xml ${pkg_out}/in.quorvix.Quorvix.metainfo.xml @ONLY)
foreach(page quorvix quorvix-server)
  configure_file(${pkg}/${page}.1 ${pkg_out}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${pkg_out}/${page}.1.gz
    COMMAND gzip -9nc ${pkg_out}/${page}.1 > ${pkg_out}/${page}.1.gz
    DEPENDS ${pkg_out}/${page}.1 VERBATIM)
  list(APPEND man_pages ${pkg_out}/${page}.1.gz)
endforeach()
add_custom_target(quorvix_man_pages ALL DEPENDS ${man_pages})

# The desktop program.
install(FILES ${pkg}/in.quorvix.Quorvix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${pkg_out}/in.quorvix.Quorvix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT client)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${pkg}/icons/quorvix-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME in.quorvix.Quorvix.png COMPONENT client)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/client/resources/favicon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME in.quorvix.Quorvix.svg COMPONENT client)
install(FILES ${pkg_out}/quorvix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT client)

# The service.
install(FILES ${pkg}/quorvix-server.service DESTINATION /lib/systemd/system COMPONENT server)
install(FILES ${pkg}/quorvix-server.env DESTINATION /etc/quorvix-server COMPONENT server)
install(FILES ${pkg_out}/quorvix-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)

# Copyright and change log, one of each per package as Debian wants them.
add_custom_command(OUTPUT ${pkg_out}/changelog.gz
  COMMAND gzip -9nc ${pkg}/changelog > ${pkg_out}/changelog.gz
  DEPENDS ${pkg}/changelog VERBATIM)
add_custom_target(quorvix_changelog ALL DEPENDS ${pkg_out}/changelog.gz)
install(FILES ${pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvix COMPONENT client)
install(FILES ${pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvix-server COMPONENT server)
install(FILES ${pkg}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvix COMPONENT client)
install(FILES ${pkg}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvix-server COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvix)
set(CPACK_PACKAGE_VENDOR "Quorvix")
set(CPACK_PACKAGE_CONTACT "Quorvix <support@quorvix.in>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME quorvix)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "billing and invoicing for small Indian businesses
Quorvix makes GST invoices, quotations, receipts, kacha and barcode bills,
keeps customers, vendors, products and stock, records purchases and expenses,
prepares e-way bills and shows financial, ledger and inventory reports. It
runs its own service on the computer, or works with a shared quorvix-server.")
# Not found by dpkg-shlibdeps: plugins (SQLite for the built-in service, WebP product pictures) and
# libcurl, which the service opens when it first sends mail or calls a provider.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-image-formats-plugins, libcurl4")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quorvix-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "billing and invoicing service for Quorvix desktops
The HTTP and JSON service that Quorvix desktop programs share: accounts,
billing documents, parties, products and stock, purchases, expenses and
reports, kept in SQLite or PostgreSQL. It runs as a systemd service under
its own user.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite, libqt6sql6-psql, libcurl4")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${pkg}/debian/quorvix-server/postinst ${pkg}/debian/quorvix-server/prerm
    ${pkg}/debian/quorvix-server/postrm ${pkg}/debian/quorvix-server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
