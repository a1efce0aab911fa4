# Build-time generated sources: the front end built by Vite and packed (Brotli)
# into constant tables linked into the program.
set(VARELIX_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${VARELIX_GENERATED_DIR}")

# ---- the front end ---------------------------------------------------------
find_program(NPM_EXECUTABLE npm REQUIRED)
file(GLOB_RECURSE VARELIX_WEB_INPUTS CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/web/src/*" "${CMAKE_SOURCE_DIR}/web/public/*")
list(FILTER VARELIX_WEB_INPUTS EXCLUDE REGEX "\\.test\\.tsx?$")
set(VARELIX_WEB_STAMP "${CMAKE_BINARY_DIR}/web-dist.stamp")
add_custom_command(
  OUTPUT "${VARELIX_WEB_STAMP}"
  COMMAND "${NPM_EXECUTABLE}" run --silent build
  COMMAND "${CMAKE_COMMAND}" -E touch "${VARELIX_WEB_STAMP}"
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/web"
  DEPENDS ${VARELIX_WEB_INPUTS} "${CMAKE_SOURCE_DIR}/web/index.html"
          "${CMAKE_SOURCE_DIR}/web/package-lock.json" "${CMAKE_SOURCE_DIR}/web/vite.config.ts"
          "${CMAKE_SOURCE_DIR}/web/tsconfig.json"
  COMMENT "Building the front end (Vite)"
  VERBATIM)
add_custom_target(varelix_web DEPENDS "${VARELIX_WEB_STAMP}")

# ---- the asset packer (a host tool) ----------------------------------------
add_executable(asset_packer "${CMAKE_SOURCE_DIR}/cmake/tools/asset_packer.cpp")
target_compile_options(asset_packer PRIVATE ${VARELIX_WARNINGS})
target_link_libraries(asset_packer PRIVATE PkgConfig::VX_PKGS OpenSSL::Crypto)

set(VARELIX_ASSET_MOUNTS "/=${CMAKE_SOURCE_DIR}/web/dist")
set(VARELIX_ASSET_OUTPUTS
  "${VARELIX_GENERATED_DIR}/frontend_assets_table.cpp"
  "${VARELIX_GENERATED_DIR}/frontend_assets_data.S")
# Runs on every build; the packer rewrites its outputs only when an asset changed.
add_custom_target(varelix_assets
  COMMAND asset_packer --out-dir "${VARELIX_GENERATED_DIR}" ${VARELIX_ASSET_MOUNTS}
  BYPRODUCTS ${VARELIX_ASSET_OUTPUTS}
  DEPENDS asset_packer
  COMMENT "Packing the embedded front-end assets"
  VERBATIM)
add_dependencies(varelix_assets varelix_web)

set(VARELIX_GENERATED_SOURCES ${VARELIX_ASSET_OUTPUTS})
add_custom_target(varelix_generated)
add_dependencies(varelix_generated varelix_assets)
