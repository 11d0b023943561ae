cmake_minimum_required(VERSION 3.25)
# Installs the build into a scratch prefix and checks that the programs and the desktop
# integration land where desktops look for them.
set(prefix ${WORK}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/karvel bin/karvel-cli share/applications/karvel.desktop
             share/icons/hicolor/scalable/apps/karvel.svg
             share/metainfo/org.karvel.karvel.metainfo.xml)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(STRINGS ${prefix}/share/applications/karvel.desktop entry)
foreach(line "Exec=karvel" "Icon=karvel" "Type=Application")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "karvel.desktop lacks ${line}")
    endif()
endforeach()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net
                            ${prefix}/share/metainfo/org.karvel.karvel.metainfo.xml
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the AppStream data does not validate")
    endif()
endif()
file(REMOVE_RECURSE ${prefix})
