// Asset packer: turns the built front end into constant tables linked into the program.
// Each file becomes one Brotli stream (22-bit window) placed with .incbin, so that even a
// large front end costs the compiler nothing; inline scripts of HTML pages are hashed for
// the content security policy. Outputs are rewritten only when their content changes, so
// an unchanged front end never triggers a rebuild.
//
// usage: asset_packer --out-dir DIR PREFIX=FOLDER [PREFIX=FOLDER...]
//   PREFIX is the key prefix ("/" or "/aide/"), FOLDER the folder whose files it holds.

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Works in three passes over one map of assets sorted by key. The first collects the files of each
// mount, the second compresses and hashes them, and the third writes an assembly file holding the
// bytes and a C++ file holding the tables. Both outputs number the symbols by position in the map,
// so it must not change between these passes. Compressed blobs stay in the output folder beside a
// stamp of their source's hash, which lets a later run skip the slow compression.
std::string read_file(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_if_changed(fs::path const& path, std::string const& content) {
    if (fs::exists(path) && read_file(path) == content)
        return;
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << content;
    }
    // The temporary file lies in the same folder, so the rename replaces the target in one step
    // and a reader does not meet a half-written file.
    fs::rename(tmp, path);
}

std::string hex(unsigned char const* data, size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // The high four bits come first: the byte 0xAF gives "af".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string sha256_hex(std::string const& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(data.data()), data.size(), digest);
    return hex(digest, sizeof digest);
}

std::string sha256_base64(std::string const& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(data.data()), data.size(), digest);
    unsigned char encoded[64] = {};
    // The 32 bytes of the digest become 44 characters with padding, plus a closing zero byte that
    // the returned length leaves out, so 64 bytes are enough.
    int length = EVP_EncodeBlock(encoded, digest, sizeof digest);
    return std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(length));
}

std::string compress(std::string const& data) {
    // Large files get a faster quality: the gain of 11 over 9 is small and slow to get.
    int quality = data.size() > (4u << 20) ? 9 : 11;
    size_t capacity = BrotliEncoderMaxCompressedSize(data.size());
    // Brotli answers 0 when the bound does not fit in size_t.
    if (capacity == 0)
        capacity = data.size() + 1024;
    std::string out(capacity, '\0');
    // Goes in as the room available and comes back as the length written, to which the string is
    // then cut.
    size_t out_size = capacity;
    if (!BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<uint8_t const*>(data.data()), &out_size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        std::cerr << "asset_packer: brotli compression failed\n";
        std::exit(1);
    }
    out.resize(out_size);
    return out;
}

std::string lower(std::string text) {
    // Taking the character as unsigned matters: std::tolower is undefined for negative values
    // other than EOF, which bytes above 127 could otherwise be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The contents of every <script> element without a src attribute, in page order.
std::vector<std::string> inline_scripts(std::string const& html) {
    std::vector<std::string> scripts;
    // Searches run on the lowercase copy and contents are cut from the original. Folding goes byte
    // by byte and keeps the length, so a position in one is valid in the other.
    std::string folded = lower(html);
    size_t at = 0;
    while ((at = folded.find("<script", at)) != std::string::npos) {
        size_t tag_end = folded.find('>', at);
        if (tag_end == std::string::npos)
            break;
        std::string tag = folded.substr(at, tag_end - at);
        size_t close = folded.find("</script", tag_end);
        if (close == std::string::npos)
            break;
        // The white space in front of src keeps an attribute such as data-src from counting.
        bool has_src = tag.find(" src=") != std::string::npos || tag.find("\tsrc=") != std::string::npos ||
                       tag.find("\nsrc=") != std::string::npos;
        // The hash must cover the exact text between the tags. For "<script>a()</script>", tag_end
        // is 7 and close is 11, so 3 characters are taken from position 8: "a()".
        if (!has_src)
            scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        // The closing tag has a slash after its "<", so the next search does not find it again.
        at = close;
    }
    return scripts;
}

std::string cpp_string(std::string const& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buffer[8];
            // Three digits are written each time because an octal escape ends after three; a digit
            // that follows in the text cannot be drawn into it. A line feed becomes \012.
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

struct Asset {
    std::string key;
    fs::path source;
    fs::path blob;
    size_t compressed_size = 0;
    // The SHA-256 of the source file in hex, not of the compressed blob.
    std::string blob_hash;
};

} // namespace

int main(int argc, char** argv) {
    fs::path out_dir;
    std::vector<std::pair<std::string, fs::path>> mounts;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out-dir" && i + 1 < argc) {
            out_dir = argv[++i];
            continue;
        }
        // Only the first "=" splits the argument, so a folder name may contain others. An
        // --out-dir with no value after it also arrives here and is refused.
        auto eq = arg.find('=');
        if (eq == std::string::npos) {
            std::cerr << "asset_packer: bad argument " << arg << "\n";
            return 2;
        }
        mounts.emplace_back(arg.substr(0, eq), fs::path(arg.substr(eq + 1)));
    }
    if (out_dir.empty() || mounts.empty()) {
        std::cerr << "usage: asset_packer --out-dir DIR PREFIX=FOLDER...\n";
        return 2;
    }
    fs::path blob_dir = out_dir / "asset_blobs";
    fs::create_directories(blob_dir);

    // The sorted order makes the numbering independent of the order in which the file system lists
    // a folder.
    std::map<std::string, Asset> assets;
    for (auto const& [prefix, folder] : mounts) {
        if (!fs::is_directory(folder)) {
            std::cerr << "asset_packer: missing folder " << folder << "\n";
            return 1;
        }
        for (auto const& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            std::string relative = fs::relative(entry.path(), folder).generic_string();
            Asset asset;
            // Prefix and path are joined without a separator, so the prefix must bring its own
            // slash: "/aide/" and "img/a.png" give "/aide/img/a.png".
            asset.key = prefix + relative;
            asset.source = entry.path();
            // When two mounts yield the same key, the later one on the command line wins.
            assets[asset.key] = asset;
        }
    }

    std::vector<std::string> global_hashes;
    std::set<std::string> seen_hashes;
    std::map<std::string, std::vector<std::string>> page_hashes;
    size_t index = 0;
    for (auto& [key, asset] : assets) {
        std::string data = read_file(asset.source);
        std::string source_hash = sha256_hex(data);
        // The name is the position in the map, so a new file shifts those sorted after it. Their
        // stamps then no longer match and they are compressed again.
        asset.blob = blob_dir / (std::to_string(index++) + ".br");
        fs::path stamp = asset.blob;
        stamp += ".src";
        if (!fs::exists(asset.blob) || !fs::exists(stamp) || read_file(stamp) != source_hash) {
            write_if_changed(asset.blob, compress(data));
            // The stamp is written after the blob: a run interrupted between the two leaves the
            // old stamp, and the next run compresses again.
            write_if_changed(stamp, source_hash);
        }
        asset.compressed_size = fs::file_size(asset.blob);
        asset.blob_hash = source_hash;
        // Every script file's digest may stand in the policy, so a page can also load a
        // script by its hash; inline scripts add theirs below.
        if (key.ends_with(".js") || key.ends_with(".mjs")) {
            std::string text = "'sha256-" + sha256_base64(data) + "'";
            if (seen_hashes.insert(text).second)
                global_hashes.push_back(text);
        }
        if (key.size() > 5 && key.ends_with(".html")) {
            // This creates the page's entry even when it has no inline script, so such a page
            // still gets a row, with a count of 0.
            auto& list = page_hashes[key];
            for (auto const& script : inline_scripts(data)) {
                std::string text = "'sha256-" + sha256_base64(script) + "'";
                list.push_back(text);
                if (seen_hashes.insert(text).second)
                    global_hashes.push_back(text);
            }
        }
    }

    std::ostringstream assembly;
    assembly << "# Generated by asset_packer: the compressed front-end files.\n";
    assembly << "    .section .rodata.varelix_assets,\"a\"\n";
    size_t i = 0;
    for (auto const& [key, asset] : assets) {
        // The blob's path does not change with its contents. The hash makes the text of the
        // assembly differ, so write_if_changed rewrites it when a source changes.
        assembly << "# " << asset.blob_hash << "\n";
        assembly << "    .balign 16\n    .globl varelix_asset_" << i << "\nvarelix_asset_" << i << ":\n";
        assembly << "    .incbin \"" << fs::absolute(asset.blob).string() << "\"\n";
        ++i;
    }
    // Tells the linker that this object needs no executable stack.
    assembly << "    .section .note.GNU-stack,\"\",@progbits\n";

    std::ostringstream table;
    table << "// Generated by asset_packer: tables of the embedded front end.\n";
    table << "#include \"context/frontend_assets.h\"\n\nnamespace varelix {\n";
    i = 0;
    for (size_t n = 0; n < assets.size(); ++n)
        table << "extern \"C\" unsigned char const varelix_asset_" << n << "[];\n";
    table << "\nnamespace {\nconstexpr AssetEntry asset_entries[] = {\n";
    for (auto const& [key, asset] : assets)
        table << "    {" << cpp_string(key) << ", varelix_asset_" << i++ << ", " << asset.compressed_size << "},\n";
    // C++ allows no array of size zero, so an empty front end gets one filler row, which the count
    // written further down leaves out.
    if (assets.empty())
        table << "    {\"\", nullptr, 0},\n";
    table << "};\n\nconstexpr CspHash script_hash_entries[] = {\n";
    for (auto const& text : global_hashes)
        table << "    {CspHashKind::Script, " << cpp_string(text) << "},\n";
    table << "    {CspHashKind::Script, \"\"},\n};\n";
    size_t page = 0;
    for (auto const& [key, list] : page_hashes) {
        table << "constexpr CspHash page_hashes_" << page++ << "[] = {\n";
        for (auto const& text : list)
            table << "    {CspHashKind::Script, " << cpp_string(text) << "},\n";
        table << "    {CspHashKind::Script, \"\"},\n};\n";
    }
    table << "\nconstexpr PageHashes page_hash_entries[] = {\n";
    // The second walk over the same map must restart at 0 to name the arrays declared above.
    page = 0;
    for (auto const& [key, list] : page_hashes)
        table << "    {" << cpp_string(key) << ", {page_hashes_" << page++ << ", " << list.size() << "}},\n";
    table << "    {\"\", {}},\n};\n} // namespace\n\n";
    table << "FrontendAssets embedded_frontend_assets() {\n";
    // The counts come from the containers, so the closing filler rows of the arrays are not
    // included.
    table << "    return FrontendAssets{{asset_entries, " << assets.size() << "}, {script_hash_entries, "
          << global_hashes.size() << "}, {page_hash_entries, " << page_hashes.size() << "}};\n}\n\n";
    table << "} // namespace varelix\n";

    write_if_changed(out_dir / "frontend_assets_data.S", assembly.str());
    write_if_changed(out_dir / "frontend_assets_table.cpp", table.str());
    return 0;
}
