# Windows x86-64 with Debian's MinGW-w64, for the engine's tests: linked
# statically, so that Wine needs no MinGW DLLs to run them.
include(${CMAKE_CURRENT_LIST_DIR}/x86_64-w64-mingw32-qt.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
