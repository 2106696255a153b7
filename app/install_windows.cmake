# The Windows install tree (`cmake --install`), a folder that runs as it is:
#   tarnwell_desk.exe       the program (host/windows)
#   data/app.dll            the application library, where the program loads it; its QML,
#                           fonts and translation tables are inside it (Qt resources)
#   the libraries they link (Qt, QCoro, QtKeychain, OpenSSL, zlib and the compiler's
#   runtime) beside the program, where Windows looks for them, and Qt's plug-ins and QML
#   modules (windeployqt)
set(TARNWELL_RUNTIME_DIRS "" CACHE PATH
  "More folders (;-separated) that hold DLLs the application library links")
get_filename_component(TARNWELL_COMPILER_DIR "${CMAKE_CXX_COMPILER}" DIRECTORY)
install(TARGETS app RUNTIME_DEPENDENCY_SET tarnwell_runtime
  RUNTIME DESTINATION data LIBRARY DESTINATION data)
install(RUNTIME_DEPENDENCY_SET tarnwell_runtime
  PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
  POST_EXCLUDE_REGEXES "[Ss][Yy][Ss][Tt][Ee][Mm]32" "[Ss][Yy][Ss][Ww][Oo][Ww]64"
  DIRECTORIES "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${TARNWELL_COMPILER_DIR}" ${TARNWELL_RUNTIME_DIRS}
  RUNTIME DESTINATION .)

find_program(TARNWELL_WINDEPLOYQT windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
# Qt's plug-ins (the Windows platform, print support, styles, image formats) and the QML
# modules our QML imports, next to the program.
install(CODE "execute_process(COMMAND \"${TARNWELL_WINDEPLOYQT}\" --no-translations
    --qmldir \"${CMAKE_CURRENT_SOURCE_DIR}\" --dir \"\${CMAKE_INSTALL_PREFIX}\"
    \"\${CMAKE_INSTALL_PREFIX}/data/app.dll\" COMMAND_ERROR_IS_FATAL ANY)")
