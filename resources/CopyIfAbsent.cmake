# cmake -DSOURCE=<folder> -DTARGET=<folder> -P CopyIfAbsent.cmake
if(NOT EXISTS "${TARGET}")
  file(COPY "${SOURCE}/" DESTINATION "${TARGET}")
endif()
