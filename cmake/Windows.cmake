# The Windows build (cross-built with MinGW-w64, see scripts/build-windows).

# The program owns main() and starts SDL with SDL_SetMainReady().
add_compile_definitions(SDL_MAIN_HANDLED)
# Wide-character Windows calls everywhere; windows.h without its min/max macros.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# A window program, no console beside it.
function(zandrel_windows_program)
    set_target_properties(zandrel PROPERTIES WIN32_EXECUTABLE ON)
endfunction()

# -O2 as on Linux: at -O3 GCC 12 gives false -Wrestrict warnings on string concatenation.
string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
