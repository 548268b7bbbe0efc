# zarv_gomulu_agac(TARGET DIR): an object library holding DIR as the built-in tree `site`.
#
# `.incbin` bytes are invisible to dependency scanning, so the generated files depend on every
# file and directory of the tree; CONFIGURE_DEPENDS re-globs on each build, so an added or
# removed file re-embeds too.
function(zarv_gomulu_agac hedef dizin)
  file(GLOB_RECURSE _dosyalar LIST_DIRECTORIES true CONFIGURE_DEPENDS "${dizin}/*")
  if(APPLE)
    set(_bicim macho)
  else()
    set(_bicim elf)
  endif()
  if(ZARV_YEREL_GOMUCU)
    set(_gomucu "${ZARV_YEREL_GOMUCU}")
  else()
    set(_gomucu gomucu)
  endif()
  set(_s "${CMAKE_CURRENT_BINARY_DIR}/${hedef}.S")
  set(_cpp "${CMAKE_CURRENT_BINARY_DIR}/${hedef}.cpp")
  add_custom_command(
    OUTPUT "${_s}" "${_cpp}"
    COMMAND "${_gomucu}" "${dizin}" "${_s}" "${_cpp}" ${_bicim}
    DEPENDS "${_gomucu}" "${dizin}" ${_dosyalar}
    COMMENT "Embedding ${dizin}"
    VERBATIM)
  add_library(${hedef} OBJECT "${_s}" "${_cpp}")
  target_include_directories(${hedef} PRIVATE "${PROJECT_SOURCE_DIR}/masaustu/site")
  # The assembler must re-run when any embedded file changes, not only when the .S does.
  set_source_files_properties("${_s}" PROPERTIES OBJECT_DEPENDS "${_dosyalar}")
endfunction()
