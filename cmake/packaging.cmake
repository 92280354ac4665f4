# The Debian package of the host: `cpack --config build/<preset>/CPackConfig.cmake` (or
# `cpack` inside the build folder) writes pendalo_<version>_amd64.deb. Its dependencies are
# computed by dpkg-shlibdeps from the libraries the program links.
include(GNUInstallDirs)

set(PENDALO_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/pendalo")
set(package_docs "${CMAKE_BINARY_DIR}/package-docs")
# Debian wants the copyright and licence notices, and a changelog, under /usr/share/doc.
file(READ "${PROJECT_SOURCE_DIR}/THIRD_PARTY_NOTICES" third_party_notices)
file(WRITE "${package_docs}/copyright"
     "Pendalo ${PROJECT_VERSION}\n\nThe program is the work of the Pendalo maintainers.\n\n"
     "${third_party_notices}")
execute_process(COMMAND date -u -R -d "${PENDALO_RELEASE_DATE}"
                OUTPUT_VARIABLE changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE "${package_docs}/changelog"
     "pendalo (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- Pendalo maintainers <maintainers@pendalo.org>  ${changelog_date}\n")
add_custom_command(
  OUTPUT "${package_docs}/changelog.gz"
  COMMAND gzip -9 -n -c "${package_docs}/changelog" > "${package_docs}/changelog.gz"
  DEPENDS "${package_docs}/changelog"
  VERBATIM)
add_custom_target(pendalo_package_docs ALL DEPENDS "${package_docs}/changelog.gz")
install(FILES "${package_docs}/copyright" "${package_docs}/changelog.gz"
        DESTINATION "${PENDALO_DOC_DIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pendalo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Pendalo maintainers")
set(CPACK_PACKAGE_CONTACT "Pendalo maintainers <maintainers@pendalo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "metronome played as a pendulum toy")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis comes from the summary above; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Up to twelve pendulums hang from the top of a dark stage. Pulling a ball aside
and letting it go sets its note by the thread's length and its tempo by the
angle, and every turn of the swing strikes a beat in the ball's instrument.
Pendulums at different tempos play polyrhythms, chimes and melodies.")
include(CPack)
