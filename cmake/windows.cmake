# The Windows build (mingw-w64, 32- or 64-bit by the toolchain file): the control as the
# in-process COM server vistrel.dll with its type library and resources embedded, the host
# as vistrel.exe, and the test clients that tests/windows runs under Wine.
# VISTREL_TIFF_PREFIX names a static libtiff built for the same architecture.
set(VISTREL_TIFF_PREFIX "" CACHE PATH "Install prefix of a static libtiff for this architecture")
if(NOT EXISTS "${VISTREL_TIFF_PREFIX}/lib/libtiff.a")
  message(FATAL_ERROR "VISTREL_TIFF_PREFIX must name a libtiff build (scripts/windows-build.sh makes one)")
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(bits 64)
  set(wine_lib_dir /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
else()
  set(bits 32)
  set(wine_lib_dir /usr/lib/i386-linux-gnu/wine/i386-windows)
endif()

add_library(vistrel_tiff STATIC IMPORTED)
set_target_properties(vistrel_tiff PROPERTIES
  IMPORTED_LOCATION "${VISTREL_TIFF_PREFIX}/lib/libtiff.a"
  INTERFACE_INCLUDE_DIRECTORIES "${VISTREL_TIFF_PREFIX}/include")

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/symbologies/*.cpp)
add_library(vistrel_engine STATIC ${ENGINE_SOURCES})
target_include_directories(vistrel_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vistrel_engine PUBLIC vistrel_tiff)

# The framework's parts of platform/; the system provides what the stand-in's own
# implementations of its types and functions give elsewhere, so those are not built.
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/*.cpp ${CMAKE_SOURCE_DIR}/platform/win32/*.cpp)
foreach(standin bstr safearray variant typelib registry resources gdi dialog)
  list(REMOVE_ITEM PLATFORM_SOURCES ${CMAKE_SOURCE_DIR}/platform/${standin}.cpp)
endforeach()
add_library(vistrel_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(vistrel_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vistrel_platform PUBLIC oleaut32 ole32 uuid advapi32 user32 gdi32)

# An object library: the DLL's exports are defined in it, and ld exports only symbols of
# objects it links, not of archive members it would not otherwise take.
file(GLOB CONTROL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/control/*.cpp)
add_library(vistrel_control OBJECT ${CONTROL_SOURCES})
target_link_libraries(vistrel_control PUBLIC vistrel_engine vistrel_platform)

# The type library, compiled by widl from the IDL with Wine's IDL files and stdole2.tlb.
find_path(WINE_IDL_DIR oaidl.idl PATHS /usr/include/wine/wine/windows NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(gen ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${gen})
if(bits EQUAL 64)
  set(widl_flags --win64 -DVISTREL_WIN64)
else()
  set(widl_flags --win32)
endif()
add_custom_command(OUTPUT ${gen}/vistrel.tlb
  COMMAND ${VISTREL_WIDL} ${widl_flags} -t -I${WINE_IDL_DIR} -L${wine_lib_dir}
          -o ${gen}/vistrel.tlb ${CMAKE_SOURCE_DIR}/control/win32/vistrel.idl
  DEPENDS ${CMAKE_SOURCE_DIR}/control/win32/vistrel.idl
  COMMENT "Compiling the type library (${bits}-bit)")

# The bitmaps and the icon, written from the module's pictures by a program of the build
# machine.
find_program(VISTREL_HOST_CXX NAMES c++ g++ REQUIRED)
set(image_sources ${CMAKE_SOURCE_DIR}/control/win32/resource_images.cpp
  ${CMAKE_SOURCE_DIR}/control/vistrel_resources.cpp ${CMAKE_SOURCE_DIR}/platform/resources.cpp)
add_custom_command(OUTPUT ${gen}/toolbox.bmp ${gen}/picture.bmp ${gen}/about.ico
  COMMAND ${VISTREL_HOST_CXX} -std=c++17 -I${CMAKE_SOURCE_DIR} -o ${gen}/resource_images ${image_sources}
  COMMAND ${gen}/resource_images ${gen}
  DEPENDS ${image_sources} ${CMAKE_SOURCE_DIR}/control/vistrel_resources.h
  COMMENT "Writing the resource bitmaps")

set(rc ${CMAKE_SOURCE_DIR}/control/win32/vistrel.rc)
set_source_files_properties(${rc} PROPERTIES
  OBJECT_DEPENDS "${gen}/vistrel.tlb;${gen}/toolbox.bmp;${gen}/picture.bmp;${gen}/about.ico")

# The DLL: static runtimes (the toolchain file), exports by name from the .def file.
add_library(vistrel_dll SHARED ${rc} ${CMAKE_SOURCE_DIR}/control/win32/vistrel.def)
set_target_properties(vistrel_dll PROPERTIES OUTPUT_NAME vistrel PREFIX "")
target_include_directories(vistrel_dll PRIVATE ${gen})
target_link_libraries(vistrel_dll PRIVATE vistrel_control)
target_link_options(vistrel_dll PRIVATE -Wl,--enable-stdcall-fixup)

add_executable(vistrel ${CMAKE_SOURCE_DIR}/tools/vistrel_host.cpp ${CMAKE_SOURCE_DIR}/tools/host_text.cpp)
target_link_libraries(vistrel PRIVATE vistrel_control)

# The clients the Wine tests run: a late-bound automation client that knows only the
# ProgID, a check of the DLL's type library against the control's dispatch map, and a
# container that sites the control.
add_executable(dispatch_client ${CMAKE_SOURCE_DIR}/tests/windows/dispatch_client.cpp)
target_link_libraries(dispatch_client PRIVATE oleaut32 ole32 uuid)
add_executable(typelib_check ${CMAKE_SOURCE_DIR}/tests/windows/typelib_check.cpp)
target_link_libraries(typelib_check PRIVATE vistrel_control)
add_executable(container ${CMAKE_SOURCE_DIR}/tests/windows/container.cpp)
target_link_libraries(container PRIVATE oleaut32 ole32 uuid user32 gdi32)

# What ships is stripped; the symbols and any debug information stay beside it in NAME.debug,
# which gdb finds through the link the stripped file carries.
find_program(VISTREL_OBJCOPY NAMES ${CMAKE_OBJCOPY} ${triple}-objcopy REQUIRED)
foreach(shipped vistrel_dll vistrel)
  add_custom_command(TARGET ${shipped} POST_BUILD
    COMMAND ${VISTREL_OBJCOPY} --only-keep-debug $<TARGET_FILE:${shipped}> $<TARGET_FILE:${shipped}>.debug
    COMMAND ${VISTREL_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${shipped}>.debug
            $<TARGET_FILE:${shipped}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${shipped}>
    VERBATIM)
endforeach()
