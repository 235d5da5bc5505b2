# The libraries of the browser build: built by scripts/build-web.sh into TG_WEB_DEPS, header-only
# ones linked there from Debian's headers. The targets carry the names the native build finds, so
# the rest of the build reads the same for both.
set(TG_WEB_DEPS "${CMAKE_SOURCE_DIR}/.cache/web-deps/prefix" CACHE PATH "Prefix of the web build's libraries")
if(NOT EXISTS "${TG_WEB_DEPS}/lib/libSDL2.a")
    message(FATAL_ERROR "No web libraries in ${TG_WEB_DEPS}: run scripts/build-web.sh")
endif()
set(_inc "${TG_WEB_DEPS}/include")
set(_lib "${TG_WEB_DEPS}/lib")

function(tg_web_target name)
    cmake_parse_arguments(T "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${T_INCLUDES}"
        INTERFACE_LINK_LIBRARIES "${T_LIBS}"
        INTERFACE_COMPILE_DEFINITIONS "${T_DEFINES}")
endfunction()

tg_web_target(SQLite::SQLite3 INCLUDES "${_inc}" LIBS "${_lib}/libsqlite3.a")
tg_web_target(nlohmann_json::nlohmann_json INCLUDES "${_inc}/headers")
tg_web_target(fmt::fmt INCLUDES "${_inc}/headers" DEFINES FMT_HEADER_ONLY=1)
tg_web_target(glm::glm INCLUDES "${_inc}/headers")
tg_web_target(CLI11::CLI11 INCLUDES "${_inc}/headers")
tg_web_target(PkgConfig::BULLET INCLUDES "${_inc}/bullet"
    LIBS "${_lib}/libBulletDynamics.a;${_lib}/libBulletCollision.a;${_lib}/libLinearMath.a")
# SDL2 from its own folder: the compiler's sysroot carries SDL 1 headers under the same names.
tg_web_target(PkgConfig::SDL2 INCLUDES "${_inc}/SDL2" LIBS "${_lib}/libSDL2_mixer.a;${_lib}/libSDL2.a")
# WebGL2 through the GLES 3 headers; nothing to link.
tg_web_target(PkgConfig::EPOXY)
set(CLI11_FOUND TRUE)
