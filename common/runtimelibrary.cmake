# The one rule by which a library loaded at run time (runtimelibrary.h:
# libcurl, cfitsio) is found: the build links nothing, but reads the soname
# of the library file it finds, so the program loads the interface its
# headers were built against and no other (libcfitsio.so.10, libcurl.so.4);
# a library file without one is loaded by its own name. Debian names the
# package that holds a library after its soname (libcfitsio.so.10:
# libcfitsio10), which the package's dependencies use.
#
# Sets <prefix>_SONAME and <prefix>_PACKAGE in the cache.
function(korvane_runtime_library prefix library_file)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library_file} OUTPUT_VARIABLE dynamic
                    RESULT_VARIABLE objdump_failed ERROR_QUIET)
    if(NOT objdump_failed AND dynamic MATCHES "SONAME +([^ \n]+)")
        set(soname ${CMAKE_MATCH_1})
    else()
        get_filename_component(soname ${library_file} NAME)
    endif()
    string(REGEX REPLACE "^lib(.+)\\.so\\.([0-9]+)$" "lib\\1\\2" package ${soname})
    set(${prefix}_SONAME ${soname} CACHE INTERNAL "the soname loaded at run time")
    set(${prefix}_PACKAGE ${package} CACHE INTERNAL "the Debian package holding the soname")
endfunction()
