# Run by cpack after it made the package. CPack gives every package holding a shared library
# under /usr/lib maintainer scripts that run ldconfig, even for a library in a private folder
# that ldconfig never looks in; and a package with a postrm stays behind in dpkg's records
# ("rc") after removal. The package needs no maintainer scripts, so they are taken out again.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(tree "${deb}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    foreach(script postinst postrm)
        if(EXISTS "${tree}/DEBIAN/${script}")
            file(READ "${tree}/DEBIAN/${script}" text)
            string(REGEX REPLACE
                   "[\t ]*(#![^\n]*|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi)?[\t ]*\n"
                   "" rest "${text}")
            if(NOT rest STREQUAL "")
                message(FATAL_ERROR "${script} does more than run ldconfig:\n${text}")
            endif()
            file(REMOVE "${tree}/DEBIAN/${script}")
        endif()
    endforeach()
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${deb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
