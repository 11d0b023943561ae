cmake_minimum_required(VERSION 3.25)
# Checks the Debian package that scripts/package.sh made: the files it holds and what it depends
# on. Skipped (CTest reads the "no package" line) when no package has been made in this tree.
file(GLOB debs ${SOURCE}/build/package/karvel_*.deb)
if(NOT debs)
    message("no package in ${SOURCE}/build/package: run scripts/package.sh first")
    return()
endif()
list(GET debs 0 deb)
find_program(DPKG_DEB dpkg-deb REQUIRED)
execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c ${deb} failed")
endif()
foreach(file ./usr/bin/karvel ./usr/bin/karvel-cli ./usr/share/applications/karvel.desktop
             ./usr/share/icons/hicolor/scalable/apps/karvel.svg
             ./usr/share/metainfo/org.karvel.karvel.metainfo.xml
             ./usr/share/man/man1/karvel.1.gz ./usr/share/man/man1/karvel-cli.1.gz
             ./usr/share/bash-completion/completions/karvel-cli)
    string(REPLACE "." "\\." pattern "${file}")
    if(NOT listing MATCHES " ${pattern}\n")
        message(FATAL_ERROR "the package lacks ${file}")
    endif()
endforeach()
if(NOT listing MATCHES "-rwxr-xr-x root/root [^\n]* ./usr/bin/karvel\n")
    message(FATAL_ERROR "/usr/bin/karvel is not an executable owned by root")
endif()

execute_process(COMMAND ${DPKG_DEB} -f ${deb} Depends OUTPUT_VARIABLE depends)
# From the binaries (dpkg-shlibdeps), and what they need but do not link.
foreach(package libc6 libqt6widgets6 libqt6network6 libsqlcipher libsodium fonts-roboto
                qt6-qpa-plugins qt6-translations-l10n libqt6svg6 libqt6dbus6)
    if(NOT depends MATCHES "(^|, )${package}")
        message(FATAL_ERROR "Depends lacks ${package}: ${depends}")
    endif()
endforeach()

# Built as Debian hardens its packages: hardening-check (devscripts) on both programs, and no
# lintian error on the package. Each runs where its tool is installed (scripts/setup.sh --package
# installs both).
find_program(HARDENING_CHECK hardening-check)
if(HARDENING_CHECK)
    set(root ${CMAKE_CURRENT_BINARY_DIR}/package_root)
    file(REMOVE_RECURSE ${root})
    execute_process(COMMAND ${DPKG_DEB} -x ${deb} ${root} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb -x ${deb} failed")
    endif()
    foreach(program karvel karvel-cli)
        # No program linked on Debian 12 has the control-flow protection note: glibc's start files
        # there lack it, and the linker keeps the note only when every object has it.
        execute_process(COMMAND ${HARDENING_CHECK} --nocfprotection ${root}/usr/bin/${program}
                        OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "hardening-check fails /usr/bin/${program}:\n${report}")
        endif()
        # Its verdict alone could pass a property that it no longer looks at.
        foreach(property "Position Independent Executable" "Stack protected"
                         "Fortify Source functions" "Read-only relocations" "Immediate binding")
            if(NOT report MATCHES "\n ${property}: ([^\n]*)")
                message(FATAL_ERROR "hardening-check says nothing of \"${property}\":\n${report}")
            endif()
            set(verdict "${CMAKE_MATCH_1}")
            # "unknown" for the fortified functions means that the program calls no function that
            # _FORTIFY_SOURCE has a checked form of.
            if(NOT verdict MATCHES "^yes"
               AND NOT (property STREQUAL "Fortify Source functions"
                        AND verdict MATCHES "^unknown, no protectable libc functions used"))
                message(FATAL_ERROR "/usr/bin/${program} is not hardened:\n${report}")
            endif()
        endforeach()
    endforeach()
    file(REMOVE_RECURSE ${root})
endif()

find_program(LINTIAN lintian)
if(LINTIAN)
    execute_process(COMMAND ${LINTIAN} --fail-on error ${deb}
                    OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR report MATCHES "(^|\n)E: ")
        message(FATAL_ERROR "lintian finds errors in ${deb}:\n${report}")
    endif()
endif()
