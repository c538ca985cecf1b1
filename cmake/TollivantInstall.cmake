# The install rules of everything but the two executables (their own CMakeLists install them),
# and the relative paths that let the installed program find its archiver and shared files.
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(app_id io.github.tollivant.Tollivant)

file(RELATIVE_PATH helpers_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${TOLLIVANT_INSTALL_HELPERDIR}")
file(RELATIVE_PATH shared_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${TOLLIVANT_INSTALL_SHAREDIR}")
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/base/platformpaths.cpp
    DIRECTORY ${PROJECT_SOURCE_DIR}/src APPEND PROPERTY COMPILE_DEFINITIONS
    TOLLIVANT_HELPERS_FROM_BIN="${helpers_from_bin}"
    TOLLIVANT_SHARED_FROM_BIN="${shared_from_bin}")

# The manual page and the Debian changelog go in compressed, as Debian wants them: gzip -9
# without a name or time stamp, so the same sources give the same bytes.
set(docs ${CMAKE_BINARY_DIR}/packaging)
configure_file(${packaging}/tollivant.1.in ${docs}/tollivant.1 @ONLY)
configure_file(${packaging}/debian/changelog ${docs}/changelog.Debian COPYONLY)
add_custom_command(OUTPUT ${docs}/tollivant.1.gz ${docs}/changelog.Debian.gz
    COMMAND gzip -9nkf ${docs}/tollivant.1 ${docs}/changelog.Debian
    DEPENDS ${docs}/tollivant.1 ${docs}/changelog.Debian VERBATIM)
add_custom_target(tollivant_docs ALL DEPENDS ${docs}/tollivant.1.gz ${docs}/changelog.Debian.gz)

file(STRINGS ${packaging}/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tollivant \\(${PROJECT_VERSION}-")
    message(WARNING "packaging/debian/changelog has no entry for version ${PROJECT_VERSION}")
endif()

# Stripping for the package also drops the .comment and .note sections, as Debian's own tools do.
set(stripped "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tollivant>")
if(TARGET tollivant-cli)
    list(APPEND stripped "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tollivant-cli>")
endif()
if(TARGET arkvo)
    list(APPEND stripped "${TOLLIVANT_INSTALL_HELPERDIR}/$<TARGET_FILE_NAME:arkvo>")
endif()
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(file ${stripped})
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\")
        endforeach()
    endif()")

install(FILES ${packaging}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/icons/${app_id}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${packaging}/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
    FILES_MATCHING PATTERN "*.png")
install(FILES ${docs}/tollivant.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/debian/copyright ${docs}/changelog.Debian.gz
    DESTINATION ${TOLLIVANT_INSTALL_DOCDIR})
install(FILES ${packaging}/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tollivant)

# Read-only DEFAULTS and Templates for every user, when the sources ship any (today they do not:
# a new user's folders start empty, as a program folder without them does).
foreach(shared DEFAULTS Templates)
    if(IS_DIRECTORY ${packaging}/share/${shared})
        install(DIRECTORY ${packaging}/share/${shared} DESTINATION ${TOLLIVANT_INSTALL_SHAREDIR})
    endif()
endforeach()

# The menu entry and the AppStream data are checked by the tools the desktop uses, when present.
if(BUILD_TESTING)
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
    if(DESKTOP_FILE_VALIDATE)
        add_test(NAME packaging_desktop_entry
            COMMAND ${DESKTOP_FILE_VALIDATE} ${packaging}/${app_id}.desktop)
        set_tests_properties(packaging_desktop_entry PROPERTIES
            FAIL_REGULAR_EXPRESSION "error|warning")
    endif()
    find_program(APPSTREAMCLI appstreamcli)
    if(APPSTREAMCLI)
        add_test(NAME packaging_metainfo
            COMMAND ${APPSTREAMCLI} validate --no-net ${packaging}/${app_id}.metainfo.xml)
        set_tests_properties(packaging_metainfo PROPERTIES FAIL_REGULAR_EXPRESSION "E: |W: ")
    endif()
endif()
