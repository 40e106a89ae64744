find_file(VORN_PUBLIC_SUFFIX_LIST public_suffix_list.dat PATHS /usr/share/publicsuffix REQUIRED
          DOC "The Public Suffix List to build in")

# Writes the list's licence notice and the rules of its ICANN section to `output`, as one C++ string literal. The
# private section is left out: it would make a family of every customer of a hosting service.
function(vorn_embed_public_suffixes output)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORN_PUBLIC_SUFFIX_LIST})
    file(READ ${VORN_PUBLIC_SUFFIX_LIST} list)
    string(FIND "${list}" "// ===BEGIN ICANN DOMAINS===" begin)
    string(FIND "${list}" "// ===END ICANN DOMAINS===" end)
    if(begin LESS 0 OR end LESS begin)
        message(FATAL_ERROR "${VORN_PUBLIC_SUFFIX_LIST} has no ICANN section")
    endif()
    math(EXPR length "${end} - ${begin}")
    string(SUBSTRING "${list}" 0 ${begin} notice)
    string(SUBSTRING "${list}" ${begin} ${length} rules)
    string(REGEX REPLACE "//[^\n]*\n" "" rules "${rules}")
    file(CONFIGURE OUTPUT ${output} CONTENT "R\"list(@notice@@rules@)list\"\n" @ONLY)
endfunction()
