# The Debian package (scripts/package.sh runs CPack on the build tree). Its
# dependencies are Debian package names: dpkg-shlibdeps reads them off the
# programs' shared libraries, and the few that are loaded at run time and so
# invisible to it are named here. No system library is bundled.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rorazere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vendaro)
set(CPACK_PACKAGE_CONTACT "Vendaro <support@vendaro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch picture processor (desktop and command line)")
# The summary above is the first line; CPack indents these.
set(CPACK_PACKAGE_DESCRIPTION "Choose the processing options once and apply them to hundreds
of pictures: resizing, compression, turns, text and picture watermarks,
borders, brightness, contrast, EXIF removal, ICC colour conversion. Results
are saved as JPEG. rorazere-batch does the same without a window, and can
split one job over many machines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the Qt platform
# plugins for the window, fontconfig's configuration, sRGB.icc for the colour
# option, and a Chinese font for text watermarks.
set(run_time_packages "fontconfig, icc-profiles-free")
if(RORAZERE_GUI)
  string(PREPEND run_time_packages "qt6-qpa-plugins, ")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${run_time_packages}")
# The image library loads its HEIC/AVIF and WebP decoders' libraries itself.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-wqy-zenhei | fonts-noto-cjk, xdg-utils, libheif1, libwebpdemux2")
if(RORAZERE_GUI)
  # Qt's own dialog texts in Chinese.
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", qt6-translations-l10n")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "parallel")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
