# The Debian package: `cpack` in the build folder (scripts/package.sh does it) writes
# employee-records_<version>_amd64.deb with the program and the creation and migration tools in
# /usr/bin, the menu entry, the icon in the hicolor theme and the AppStream metainfo. Nothing of
# the tests, the benchmarks or the samples tool goes in: only what is installed below.
include(GNUInstallDirs)

set(EMPLOYEE_APP_ID internal.employee_records.StaffRecords)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS employee employee-createdb employee-migrate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/${EMPLOYEE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${packaging}/${EMPLOYEE_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${EMPLOYEE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${EMPLOYEE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/icons/${EMPLOYEE_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${packaging}/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${EMPLOYEE_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME employee-records)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Staff records: departments, employees and their records (员工档案管理系统)")
set(CPACK_PACKAGE_DESCRIPTION "A desktop program that keeps an organisation's staff records: a department tree, employees with their records, search, a printed record sheet, import from Excel and CSV, export, and login users with department rights. Its interface is Simplified Chinese.")
set(CPACK_PACKAGE_CONTACT "Staff records maintainers <employee-records@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link are found by dpkg-shlibdeps. What it cannot see: Qt's X11
# platform plugin, the SQL driver of the database file and the file-format libraries (all opened
# by name), and the fonts every window is drawn with. The PostgreSQL driver is wanted only for a
# database on a server.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
get_property(on_demand_packages GLOBAL PROPERTY EMPLOYEE_ON_DEMAND_PACKAGES)
set(depends qt6-qpa-plugins libqt6sql6-sqlite ${on_demand_packages} fonts-noto-cjk fonts-liberation)
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_STRIP_FILES ON)
include(CPack)
