# The Debian package: `cpack -G DEB` in a build folder makes orvekan_<version>_<arch>.deb from
# what `cmake --install` installs. scripts/package.sh builds it with Debian's hardening flags and
# checks it.
set(CPACK_PACKAGE_NAME orvekan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orvekan developers")
set(CPACK_PACKAGE_CONTACT "Orvekan Developers <orvekan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt files and short texts for a named correspondent")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvekan encrypts files and short texts for a named correspondent,
decrypts what correspondents send, lists the headers of received
containers without a password, keeps an address book, edits encrypted
mail and shreds plain files. It has a Japanese desktop program (orvekan)
and a command-line tool (orvek).

Orvekan keeps files from a casual look only: anyone with the program's
source can read any container without a password. Where secrecy
matters, use a tool with modern authenticated encryption.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from dpkg-shlibdeps; the windows are drawn with the IPA Gothic face, and
# Qt's own texts (the file dialog, the fields' context menus) come from its Japanese translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")

set(CPACK_GENERATOR DEB)
include(CPack)
