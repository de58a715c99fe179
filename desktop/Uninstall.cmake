# Removes every file an install recorded in its manifest, and nothing else: folders stay, since others'
# files may share them. The manifest names files without DESTDIR; the same DESTDIR as the install's
# finds them again. [DESTDIR=...] cmake -P Uninstall.cmake MANIFEST
set(manifest "${CMAKE_ARGV3}")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "${manifest}: no install was recorded here")
endif()
file(STRINGS "${manifest}" files)
foreach(entry IN LISTS files)
  set(f "$ENV{DESTDIR}${entry}")
  if(IS_SYMLINK "${f}" OR EXISTS "${f}")
    message(STATUS "Removing: ${f}")
    file(REMOVE "${f}")
  else()
    message(STATUS "Already gone: ${f}")
  endif()
endforeach()
file(REMOVE "${manifest}")
