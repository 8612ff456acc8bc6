# cmake -DSOURCE=<folder> -DTARGET=<folder> -P CopyIfAbsent.cmake
# Copies each file of SOURCE that TARGET does not have yet; files already there (a user's data)
# are never replaced.
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(relative ${files})
  if(NOT EXISTS "${TARGET}/${relative}")
    get_filename_component(folder "${TARGET}/${relative}" DIRECTORY)
    file(COPY "${SOURCE}/${relative}" DESTINATION "${folder}")
  endif()
endforeach()
