// Build tool: turns the front-end build output (and the generated sprite strips) into the
// program's embedded asset table: one blob linked into the executable (text as Brotli streams,
// images that are already compressed as they are) and a source file with the sorted key index. Also writes a depfile so
// the table is rebuilt when any input file, or the set of files in an input folder, changes.
//
// pemo-embed-assets --out <stem> --depfile <file> --dir <key prefix>=<folder> [--optional-dir ...]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <brotli/encode.h>

namespace fs = std::filesystem;

namespace {

struct Input {
  std::string prefix;  // "/" or "/sprites/"
  fs::path folder;
  bool optional = false;
};

struct Options {
  fs::path out_stem;
  fs::path depfile;
  std::vector<Input> inputs;
};

struct Entry {
  std::string key;
  fs::path file;
  std::uint64_t offset = 0;
  std::uint64_t stored_size = 0;
  std::uint64_t size = 0;
  bool brotli = false;
};

// Images arrive compressed by their own format; a second pass would only cost build time and
// a decompression on every request.
bool is_compressed_image(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".webp" || ext == ".png" || ext == ".jpg" || ext == ".woff2";
}

bool is_text(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".html" || ext == ".js" || ext == ".css" || ext == ".json" || ext == ".svg" || ext == ".txt";
}

bool parse_args(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--out") {
      options.out_stem = value;
    } else if (flag == "--depfile") {
      options.depfile = value;
    } else if (flag == "--dir" || flag == "--optional-dir") {
      const auto eq = value.find('=');
      if (eq == std::string::npos || value.substr(0, 1) != "/" || value[eq - 1] != '/') return false;
      options.inputs.push_back(Input{value.substr(0, eq), value.substr(eq + 1), flag == "--optional-dir"});
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.out_stem.empty() && !options.inputs.empty();
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool compress(const std::string& raw, bool text, std::string& out) {
  std::size_t size = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(raw.size()), 64);
  out.assign(size, '\0');
  const bool ok =
      BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                            raw.size(), reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_TRUE;
  out.resize(size);
  return ok;
}

std::string cpp_string(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || c == '/' || c == '.' || c == '_' || c == '-' || c == '@') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string depfile_path(const fs::path& p) {
  std::string out;
  for (const char c : p.string()) {
    if (c == ' ' || c == '\\' || c == '#' || c == ':') out.push_back('\\');
    if (c == '$') out.push_back('$');
    out.push_back(c);
  }
  return out;
}

bool collect(const Options& options, std::vector<Entry>& entries, std::vector<fs::path>& folders) {
  std::map<std::string, fs::path> seen;
  for (const Input& input : options.inputs) {
    std::error_code ec;
    if (!fs::is_directory(input.folder, ec)) {
      if (input.optional) continue;
      std::cerr << "pemo-embed-assets: missing folder " << input.folder << "\n";
      return false;
    }
    folders.push_back(input.folder);
    for (auto it = fs::recursive_directory_iterator(input.folder); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory()) folders.push_back(it->path());
      if (!it->is_regular_file()) continue;
      const std::string key = input.prefix + fs::relative(it->path(), input.folder).generic_string();
      if (!seen.emplace(key, it->path()).second) {
        std::cerr << "pemo-embed-assets: two files for " << key << "\n";
        return false;
      }
      entries.push_back(Entry{key, it->path()});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return true;
}

bool write_blob(const fs::path& path, std::vector<Entry>& entries) {
  std::ofstream blob(path, std::ios::binary | std::ios::trunc);
  std::uint64_t offset = 0;
  for (Entry& e : entries) {
    const std::string raw = read_file(e.file);
    e.brotli = !is_compressed_image(e.file);
    std::string packed = e.brotli ? std::string() : raw;
    if (e.brotli && !compress(raw, is_text(e.file), packed)) {
      std::cerr << "pemo-embed-assets: cannot compress " << e.file << "\n";
      return false;
    }
    e.offset = offset;
    e.stored_size = packed.size();
    e.size = raw.size();
    blob.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    offset += packed.size();
  }
  blob.put('\0');  // never an empty section
  return static_cast<bool>(blob.flush());
}

bool write_source(const fs::path& path, const fs::path& blob, const std::vector<Entry>& entries) {
  std::ofstream out(path, std::ios::trunc);
  out << "// Generated by pemo-embed-assets from the front-end build output; do not edit.\n"
      << "#include \"webapp/embedded_assets.hpp\"\n\n"
      << "extern \"C\" const unsigned char pemo_embedded_assets_blob[];\n"
      << "__asm__(\".section .rodata.pemo_embedded_assets,\\\"a\\\",@progbits\\n\"\n"
      << "        \".global pemo_embedded_assets_blob\\n\"\n"
      << "        \".type pemo_embedded_assets_blob, @object\\n\"\n"
      << "        \".balign 16\\n\"\n"
      << "        \"pemo_embedded_assets_blob:\\n\"\n"
      << "        \".incbin \\\"" << fs::absolute(blob).generic_string() << "\\\"\\n\"\n"
      << "        \".size pemo_embedded_assets_blob, .-pemo_embedded_assets_blob\\n\"\n"
      << "        \".previous\\n\");\n\n"
      << "namespace pemo::webapp {\nnamespace {\n"
      << "constexpr AssetEntry kEntries[] = {\n";
  for (const Entry& e : entries) {
    out << "    {" << cpp_string(e.key) << ", " << e.offset << "U, " << e.stored_size << "U, " << e.size << "U, "
        << (e.brotli ? "AssetStorage::brotli" : "AssetStorage::plain") << "},\n";
  }
  if (entries.empty()) out << "    {\"\", 0U, 0U, 0U},\n";
  out << "};\n}  // namespace\n\n"
      << "const EmbeddedAssetTable& embedded_assets() {\n"
      << "  static const EmbeddedAssetTable table{std::span<const AssetEntry>(kEntries, " << entries.size()
      << "U), pemo_embedded_assets_blob};\n"
      << "  return table;\n}\n\n}  // namespace pemo::webapp\n";
  return static_cast<bool>(out.flush());
}

bool write_depfile(const Options& options, const std::vector<Entry>& entries, const std::vector<fs::path>& folders) {
  if (options.depfile.empty()) return true;
  std::ofstream out(options.depfile, std::ios::trunc);
  out << depfile_path(options.out_stem.string() + ".cpp") << ":";
  for (const fs::path& f : folders) out << " \\\n  " << depfile_path(f);
  for (const Entry& e : entries) out << " \\\n  " << depfile_path(e.file);
  out << "\n";
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_args(argc, argv, options)) {
    std::cerr << "usage: pemo-embed-assets --out <stem> [--depfile <file>] --dir </prefix/>=<folder> "
                 "[--optional-dir </prefix/>=<folder>]\n";
    return 2;
  }
  std::vector<Entry> entries;
  std::vector<fs::path> folders;
  if (!collect(options, entries, folders)) return 1;
  const fs::path blob = options.out_stem.string() + ".bin";
  if (!write_blob(blob, entries)) return 1;
  if (!write_source(options.out_stem.string() + ".cpp", blob, entries)) return 1;
  if (!write_depfile(options, entries, folders)) return 1;
  return 0;
}
