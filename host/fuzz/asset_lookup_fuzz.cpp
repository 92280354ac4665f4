// Requests of the web view against a table with the page's own keys: any URI and any request
// path, and each key asked for the ways a page can write it (with a query, a fragment, a
// trailing slash, percent-escapes). The rules: every request is answered from the table and
// never from anywhere else; a key is found by every way of writing it; only the page's origin
// is answered, with the entry's exact bytes and content type.
#include <brotli/encode.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_target.hpp"
#include "pendalo/host/asset_table.hpp"
#include "pendalo/host/origin.hpp"

using namespace pendalo::host;

namespace {

const char* const keys[] = {
    "/index.html",       "/assets/index-C152pN25.js", "/assets/metronome_core_bg-BAXsXO6A.wasm",
    "/samples/bell.wav", "/samples/deep-bell.wav",    "/menu.html",
    "/a b/ü.html"};

struct Table {
  std::vector<std::string> streams;
  std::vector<AssetEntry> entries;
};

// Each entry's plain text is its own key, compressed the way embed_assets does.
const Table& table() {
  static const Table built = [] {
    Table t;
    for (const char* key : keys) {
      const std::string plain(key);
      std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
      std::size_t size = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                            reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data()));
      out.resize(size);
      t.streams.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < t.streams.size(); ++i) t.entries.push_back({keys[i], t.streams[i]});
    return t;
  }();
  return built;
}

bool in_table(const AssetEntry* entry) {
  const auto& entries = table().entries;
  return entry >= entries.data() && entry < entries.data() + entries.size();
}

std::string escaped(std::string_view key, FuzzedDataProvider& in) {
  std::string out;
  for (char c : key) {
    if (c != '/' && in.ConsumeBool()) {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// The generated table is not built in the fuzz preset; every request here names its table.
AssetTable pendalo::host::embedded_assets() { return {}; }

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  const AssetTable assets(table().entries);

  // A key written some way the page may write it.
  const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, std::size(keys) - 1);
  std::string written = escaped(keys[pick], in);
  if (in.ConsumeBool())
    written += "?" + in.ConsumeRandomLengthString(16);
  else if (in.ConsumeBool())
    written += "#" + in.ConsumeRandomLengthString(16);
  const AssetEntry* found = match_request(written, assets);
  PENDALO_FUZZ_CHECK(found != nullptr && found->path == keys[pick]);

  // Anything at all, as a request path and as a URI.
  const std::string text = in.ConsumeRemainingBytesAsString();
  const AssetEntry* any = match_request(text, assets);
  PENDALO_FUZZ_CHECK(any != nullptr && in_table(any));
  for (const std::string& uri : {text, "pendalo://app" + text}) {
    auto answer = answer_request(uri, assets);
    PENDALO_FUZZ_CHECK(answer.ok() == origin::contains(uri));
    if (!answer.ok()) continue;
    PENDALO_FUZZ_CHECK(answer.value().bytes == answer.value().path);
    PENDALO_FUZZ_CHECK(answer.value().content_type == content_type_for(answer.value().path));
  }
}
