# The Debian package (cpack -G DEB): one package, marovel, with both programs.
# Its version is the project's; its run-time dependencies are computed from the
# binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME marovel)
set(CPACK_PACKAGE_VENDOR "Brelmont")
set(CPACK_PACKAGE_CONTACT "Brelmont <marovel@brelmont.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.brelmont.com/marovel/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert the content of KML and KMZ files to GPX")
# Lines as the control file shows them: at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Marovel opens a KML file or a KMZ archive, as written by Google Earth and
many mapping programs, and shows its documents, folders, placemarks, paths
and polygons as a tree. Waypoints, routes and tracks are collected from that
tree into three lists and saved as one GPX 1.1 file, for a GPS receiver or
another program. Coordinates are copied as written and time stamps keep
their zone offset.

The package holds the window program, marovel, and marovel-cli, which
prints the tree of a file and writes GPX files from a terminal or a script.")
# The program's online notices: the Debian package is built without them.
if(MAROVEL_ONLINE_NOTICES)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

When its window opens, marovel fetches a small notice file from the maker's
server and may show a notice or offer a newer version, at most once a day.")
elseif(MAROVEL_MAP_TILES)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

This build leaves out the online notices of the window program: it never
fetches notices or looks for updates. Its preview fetches map tiles only from
a tile server the user names.")
else()
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

This build leaves out the online notices of the window program and the map
tiles of its preview: it never fetches notices or looks for updates, and never
connects to a network.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's pictures are SVG, drawn by Qt's SVG plugins at run time: the
# binaries do not link the library that holds them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
