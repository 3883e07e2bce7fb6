# `cpack` builds a Debian package of what cmake/Install.cmake installs, under /usr, named
# zandrel_VERSION_ARCH.deb, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zandrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "view and enhance a seven-band multispectral image")
# The lines stay as written here: Debian shows the description as it comes, within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
"Zandrel shows any band of a seven-band multispectral scene in grey or any
three in colour, plots histograms, picks the most informative band triple by
the Optimum Index Factor, and runs enhancement operations on one band:
radiometric correction, contrast stretch, invert, density slicing, transfer
functions, 3 x 3 filters and histogram equalization. Sessions can be recorded
and replayed, in the window or without one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZANDREL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
