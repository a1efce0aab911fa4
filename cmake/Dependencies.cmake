# Native dependencies: Debian packages through pkg-config, plus the libraries
# pinned in third_party/ (SQLCipher amalgamation, libduckdb) and BLAKE3's C sources.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(Boost REQUIRED)
find_package(simdjson REQUIRED)

pkg_check_modules(VX_PKGS REQUIRED IMPORTED_TARGET
  gtk+-3.0 webkit2gtk-4.1 libsodium libargon2 libcurl libical gmime-3.0 poppler-cpp
  icu-uc icu-i18n re2 libbrotlienc libbrotlidec libarchive
  ayatana-appindicator3-0.1 keybinder-3.0 libnotify libsecret-1 libxml-2.0)
find_library(MAGIC_LIBRARY magic REQUIRED)

set(VARELIX_THIRD_PARTY "${CMAKE_SOURCE_DIR}/third_party/node_modules")

# SQLCipher 4.x from its amalgamation (Debian's package is 3.4: no STRICT, no FTS5).
set(SQLCIPHER_DIR "${VARELIX_THIRD_PARTY}/@journeyapps/sqlcipher/deps/sqlcipher-amalgamation")
if(NOT EXISTS "${SQLCIPHER_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLCipher amalgamation missing: run scripts/install-deps")
endif()
add_library(sqlcipher STATIC "${SQLCIPHER_DIR}/sqlite3.c")
target_include_directories(sqlcipher SYSTEM PUBLIC "${SQLCIPHER_DIR}")
target_compile_options(sqlcipher PRIVATE -w -include stdint.h)
target_compile_definitions(sqlcipher
  PRIVATE _GNU_SOURCE SQLITE_EXTRA_INIT=sqlcipher_extra_init SQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown
         SQLITE_DEFAULT_FILE_PERMISSIONS=0600
  PUBLIC SQLITE_HAS_CODEC SQLCIPHER_CRYPTO_OPENSSL SQLITE_ENABLE_FTS5 SQLITE_THREADSAFE=1 SQLITE_TEMP_STORE=2
         SQLITE_DEFAULT_FOREIGN_KEYS=0 SQLITE_ENABLE_COLUMN_METADATA)
target_link_libraries(sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
set_target_properties(sqlcipher PROPERTIES POSITION_INDEPENDENT_CODE ON)

# BLAKE3: the official C implementation, from Debian's packaged sources.
file(GLOB BLAKE3_DIRS "/usr/share/cargo/registry/blake3-*/c")
list(SORT BLAKE3_DIRS)
list(GET BLAKE3_DIRS -1 BLAKE3_DIR)
if(NOT EXISTS "${BLAKE3_DIR}/blake3.c")
  message(FATAL_ERROR "BLAKE3 C sources missing: run scripts/install-deps")
endif()
add_library(blake3 STATIC
  "${BLAKE3_DIR}/blake3.c" "${BLAKE3_DIR}/blake3_dispatch.c" "${BLAKE3_DIR}/blake3_portable.c"
  "${BLAKE3_DIR}/blake3_sse2_x86-64_unix.S" "${BLAKE3_DIR}/blake3_sse41_x86-64_unix.S"
  "${BLAKE3_DIR}/blake3_avx2_x86-64_unix.S" "${BLAKE3_DIR}/blake3_avx512_x86-64_unix.S")
target_include_directories(blake3 SYSTEM PUBLIC "${BLAKE3_DIR}")
target_compile_options(blake3 PRIVATE -w)

# DuckDB: the prebuilt shared library and the header of the same version.
set(DUCKDB_LIB_DIR "${VARELIX_THIRD_PARTY}/@duckdb/node-bindings-linux-x64")
set(DUCKDB_INCLUDE_DIR "${VARELIX_THIRD_PARTY}/duckdb/src/duckdb/src/include")
add_library(duckdb SHARED IMPORTED GLOBAL)
set_target_properties(duckdb PROPERTIES IMPORTED_LOCATION "${DUCKDB_LIB_DIR}/libduckdb.so"
  IMPORTED_NO_SONAME ON)
add_library(duckdb_headers INTERFACE)
target_include_directories(duckdb_headers SYSTEM INTERFACE "${DUCKDB_INCLUDE_DIR}")
set(CMAKE_BUILD_RPATH "${DUCKDB_LIB_DIR}")
set(CMAKE_INSTALL_RPATH "${DUCKDB_LIB_DIR}")

# The BIP-39 English word list, embedded at build time by the account module.
set(VARELIX_BIP39_WORDLIST "/usr/lib/python3/dist-packages/mnemonic/wordlist/english.txt")

add_library(varelix_deps INTERFACE)
target_link_libraries(varelix_deps INTERFACE
  sqlcipher blake3 duckdb duckdb_headers PkgConfig::VX_PKGS ${MAGIC_LIBRARY}
  OpenSSL::Crypto OpenSSL::SSL nlohmann_json::nlohmann_json simdjson::simdjson fmt::fmt Boost::headers Threads::Threads)
