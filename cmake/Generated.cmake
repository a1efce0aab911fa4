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

# ---- the schema migrations -------------------------------------------------
# migrations/NNN_name.sql become one constant table {version, name, sql} in a generated
# header, written at configure time; every script is a configure dependency, so editing,
# adding or removing one regenerates the table on the next build.
file(GLOB VARELIX_MIGRATION_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/migrations/*.sql")
list(SORT VARELIX_MIGRATION_FILES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VARELIX_MIGRATION_FILES})
set(VARELIX_MIGRATIONS_HEADER "${VARELIX_GENERATED_DIR}/migrations_table.h")
set(_vx_table "")
set(_vx_expected 1)
foreach(_vx_file ${VARELIX_MIGRATION_FILES})
  get_filename_component(_vx_base "${_vx_file}" NAME)
  if(NOT _vx_base MATCHES "^([0-9][0-9][0-9])_([a-z0-9_]+)\\.sql$")
    message(FATAL_ERROR "migration file name not of the form NNN_name.sql: ${_vx_base}")
  endif()
  set(_vx_name "${CMAKE_MATCH_2}")
  math(EXPR _vx_version "${CMAKE_MATCH_1} + 0")
  if(NOT _vx_version EQUAL _vx_expected)
    message(FATAL_ERROR "migration ${_vx_base}: expected version ${_vx_expected} (versions must run 1, 2, 3... without gaps)")
  endif()
  math(EXPR _vx_expected "${_vx_expected} + 1")
  file(READ "${_vx_file}" _vx_sql)
  string(FIND "${_vx_sql}" ")vxsql\"" _vx_clash)
  if(NOT _vx_clash EQUAL -1)
    message(FATAL_ERROR "migration ${_vx_base} contains the raw-string delimiter )vxsql\"")
  endif()
  string(APPEND _vx_table "    Migration{${_vx_version}, \"${_vx_name}\", R\"vxsql(${_vx_sql})vxsql\"},\n")
endforeach()
math(EXPR _vx_count "${_vx_expected} - 1")
file(WRITE "${VARELIX_MIGRATIONS_HEADER}.new"
  "// Generated from migrations/*.sql by cmake/Generated.cmake; do not edit.\n"
  "#pragma once\n\n#include \"db/migrations.h\"\n\n#include <array>\n\n"
  "namespace varelix::db {\n\n"
  "inline constexpr std::array<Migration, ${_vx_count}> MIGRATIONS{\n${_vx_table}};\n\n"
  "} // namespace varelix::db\n")
file(COPY_FILE "${VARELIX_MIGRATIONS_HEADER}.new" "${VARELIX_MIGRATIONS_HEADER}" ONLY_IF_DIFFERENT)
file(REMOVE "${VARELIX_MIGRATIONS_HEADER}.new")

# ---- the BIP-39 English word list (recovery phrases) ------------------------
# Embedded as a list of C string literals; rewritten only when the list changes.
file(STRINGS "${VARELIX_BIP39_WORDLIST}" VARELIX_BIP39_WORDS)
list(LENGTH VARELIX_BIP39_WORDS VARELIX_BIP39_COUNT)
if(NOT VARELIX_BIP39_COUNT EQUAL 2048)
  message(FATAL_ERROR "BIP-39 word list ${VARELIX_BIP39_WORDLIST}: ${VARELIX_BIP39_COUNT} words, expected 2048")
endif()
list(JOIN VARELIX_BIP39_WORDS "\",\n\"" VARELIX_BIP39_JOINED)
file(WRITE "${VARELIX_GENERATED_DIR}/bip39_english.inc.new"
  "// Generated from ${VARELIX_BIP39_WORDLIST}; do not edit.\n\"${VARELIX_BIP39_JOINED}\"\n")
configure_file("${VARELIX_GENERATED_DIR}/bip39_english.inc.new" "${VARELIX_GENERATED_DIR}/bip39_english.inc" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VARELIX_BIP39_WORDLIST}")

# ---- the command table (src/ipc/commands.tsv) --------------------------------
# One list gives the back end's table and the front end's command names; the names land in
# web/src/ipc/generated/ (ignored by git) so that tsc, vitest and Vite find them.
set(VARELIX_COMMAND_LIST "${CMAKE_SOURCE_DIR}/src/ipc/commands.tsv")
set(VARELIX_COMMAND_GENERATOR "${CMAKE_SOURCE_DIR}/src/ipc/generate_commands.cmake")
set(VARELIX_COMMAND_TABLE_CPP "${VARELIX_GENERATED_DIR}/ipc_command_table.cpp")
set(VARELIX_COMMAND_NAMES_TS "${CMAKE_SOURCE_DIR}/web/src/ipc/generated/commands.ts")
set(VARELIX_COMMANDS_STAMP "${CMAKE_BINARY_DIR}/ipc-commands.stamp")
add_custom_command(
  OUTPUT "${VARELIX_COMMANDS_STAMP}"
  BYPRODUCTS "${VARELIX_COMMAND_TABLE_CPP}" "${VARELIX_COMMAND_NAMES_TS}"
  COMMAND "${CMAKE_COMMAND}" "-DLIST=${VARELIX_COMMAND_LIST}" "-DCPP_OUT=${VARELIX_COMMAND_TABLE_CPP}"
          "-DTS_OUT=${VARELIX_COMMAND_NAMES_TS}" -P "${VARELIX_COMMAND_GENERATOR}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${VARELIX_COMMANDS_STAMP}"
  DEPENDS "${VARELIX_COMMAND_LIST}" "${VARELIX_COMMAND_GENERATOR}"
  COMMENT "Generating the command table"
  VERBATIM)
add_custom_target(varelix_command_table DEPENDS "${VARELIX_COMMANDS_STAMP}")
add_custom_command(OUTPUT "${VARELIX_WEB_STAMP}" APPEND DEPENDS "${VARELIX_COMMAND_NAMES_TS}")
list(APPEND VARELIX_GENERATED_SOURCES "${VARELIX_COMMAND_TABLE_CPP}")
add_dependencies(varelix_generated varelix_command_table)

# ---- the spreadsheet template registry -------------------------------------------
# src/tabrio/templates/registry.json becomes one constant text in a generated include,
# written at configure time and rewritten when the registry changes.
set(VARELIX_TEMPLATE_REGISTRY "${CMAKE_SOURCE_DIR}/src/tabrio/templates/registry.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VARELIX_TEMPLATE_REGISTRY}")
file(READ "${VARELIX_TEMPLATE_REGISTRY}" _vx_registry)
string(FIND "${_vx_registry}" ")vxjson\"" _vx_registry_clash)
if(NOT _vx_registry_clash EQUAL -1)
  message(FATAL_ERROR "the template registry contains the raw-string delimiter )vxjson\"")
endif()
file(WRITE "${VARELIX_GENERATED_DIR}/template_registry.inc.new"
  "// Generated from src/tabrio/templates/registry.json by cmake/Generated.cmake; do not edit.\n"
  "// An array with its size, not a view over a pointer: measuring a text of this length\n"
  "// with a constant-evaluated strlen runs past the compiler's loop limit.\n"
  "constexpr char registry_text[] = R\"vxjson(${_vx_registry})vxjson\";\n"
  "constexpr std::string_view registry_json{registry_text, sizeof registry_text - 1};\n")
file(COPY_FILE "${VARELIX_GENERATED_DIR}/template_registry.inc.new" "${VARELIX_GENERATED_DIR}/template_registry.inc"
  ONLY_IF_DIFFERENT)
file(REMOVE "${VARELIX_GENERATED_DIR}/template_registry.inc.new")
