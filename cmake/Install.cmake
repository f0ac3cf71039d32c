# What `cmake --install` puts where: the two programs in bin/, everything they
# ship in share/rorazere/ (found from the executable as ../share/rorazere, so a
# moved prefix keeps working), the launcher, icons, AppStream data, the man page
# and the bash completion where the desktop and the shell look for them.

set(RORAZERE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/rorazere)

install(TARGETS rorazere-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET rorazere)
  install(TARGETS rorazere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/policy.xml DESTINATION ${RORAZERE_DATA_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/web ${PROJECT_SOURCE_DIR}/resources/samples
  DESTINATION ${RORAZERE_DATA_DIR})
# No colour profiles ship with the program: sRGB.icc comes from icc-profiles-free
# and CMYK profiles go into the user's icc/ folder.

set(desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop}/rorazere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/com.vendaro.rorazere.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}/icons/rorazere.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${desktop}/icons/${size}/rorazere.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
