# Build step of the character art, run with cmake -P by each build tree:
#   -DGENERATOR=<pemo_art_gen> -DINPUTS=<file naming the sources, one a line> -DSTORE=<shared folder>
#   -DLINK=<tree folder> -DSTAMP=<file> -DROOT=<source folder>
# The generator's output depends only on its sources, so it is kept once per source hash in
# the shared folder: the normal and the sanitizer trees both link to the same drawing, and
# only the first tree that meets a new hash draws it. The hash names each source by its place in
# the source folder, so checkouts of the same sources in other folders share the drawing too.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${INPUTS} SOURCES)
list(SORT SOURCES)
set(digest "")
foreach(source IN LISTS SOURCES)
  file(SHA256 ${source} one)
  file(RELATIVE_PATH name ${ROOT} ${source})
  string(APPEND digest "${name} ${one}\n")
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING ${digest} 0 20 key)
set(drawn ${STORE}/${key})

if(NOT EXISTS ${drawn}/complete)
  string(SHA256 tree "${LINK}")
  string(SUBSTRING ${tree} 0 12 tree)
  set(work ${STORE}/${key}.drawing-${tree})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(
    COMMAND ${GENERATOR} --sprites ${work}/sprites --module ${work}/web/faceLayout.ts
            --contact-sheet ${work}/contact_sheet.png --frame-strips ${work}/frame_strips
            --timeline ${work}/clip_timeline.json --first-frames ${work}/first_frames
            --icons ${work}/icons
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE ${work})
    message(FATAL_ERROR "drawing the character failed (${result})")
  endif()
  file(TOUCH ${work}/complete)
  # Another tree may have finished the same drawing meanwhile (renaming onto its non-empty
  # folder fails); either copy is the same.
  file(RENAME ${work} ${drawn} RESULT moved)
  if(NOT moved STREQUAL "0")
    file(REMOVE_RECURSE ${work})
  endif()
  # Drawings of older sources are no longer wanted by any tree built from these sources.
  file(GLOB older LIST_DIRECTORIES true ${STORE}/*)
  foreach(old IN LISTS older)
    if(IS_DIRECTORY ${old} AND EXISTS ${old}/complete AND NOT old STREQUAL drawn)
      file(REMOVE_RECURSE ${old})
    endif()
  endforeach()
endif()

set(current "")
if(IS_SYMLINK ${LINK})
  file(READ_SYMLINK ${LINK} current)
endif()
if(NOT current STREQUAL drawn)
  if(IS_DIRECTORY ${LINK} AND NOT IS_SYMLINK ${LINK})
    file(REMOVE_RECURSE ${LINK})
  endif()
  file(REMOVE ${LINK}.new)
  file(CREATE_LINK ${drawn} ${LINK}.new SYMBOLIC)
  file(RENAME ${LINK}.new ${LINK})
endif()
file(TOUCH ${STAMP})
