# ccache, where installed, with its cache in its own folder outside the clone. Paths are hashed
# relative to the source folder and the working folder is left out, so a new clone of the same
# sources (as CI makes) finds what an earlier build on the machine compiled. Nothing depends on a
# hit: CCACHE_DISABLE=1 builds everything. Objects taken from another clone name that clone's
# folder in their line tables.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The sloppiness lets ccache keep sources compiled against the precompiled headers.
  set(WELO_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${WELO_COMPILER_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${WELO_COMPILER_LAUNCHER})
endif()
