/*
 * Maps a request from the page's origin to an entry of a Brotli-compressed asset table and returns
 * the decoded bytes with a content type. answer_request checks the origin and get_asset decodes.
 * match_request picks the entry by linear search, and any path it cannot place falls back to
 * /index.html.
 */
#include "pendalo/host/asset_table.hpp"

#include <algorithm>

#include "pendalo/host/brotli.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/percent_decode.hpp"

namespace pendalo::host {
namespace {

const AssetEntry* find(AssetTable table, std::string_view key) {
  auto it =
      std::find_if(table.begin(), table.end(), [&](const AssetEntry& e) { return e.path == key; });
  return it == table.end() ? nullptr : &*it;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

// Decided by suffix alone and case-sensitively, so "x.JS" is served as application/octet-stream.
std::string_view content_type_for(std::string_view key) {
  if (ends_with(key, ".html")) return "text/html";
  if (ends_with(key, ".js")) return "text/javascript";
  if (ends_with(key, ".wasm")) return "application/wasm";
  if (ends_with(key, ".wav")) return "audio/x-wav";
  return "application/octet-stream";
}

const AssetEntry* match_request(std::string_view request_path, AssetTable table) {
  // "/about/?a=1#b" becomes "/about", and an empty path or "/" ends up as index.html.
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // Whatever bytes come out are only ever compared with table keys, so nothing here can reach
  // a file, and a result that is not UTF-8 simply matches no key.
  std::string decoded = percent_decode_keeping_broken(path);

  std::string name =
      decoded.empty() ? std::string("index.html") : decoded.substr(decoded.front() == '/' ? 1 : 0);
  std::string key = "/" + name;
  // For "/about" the tries are "/about", "/about.html" and "/about/index.html", in that order.
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (const AssetEntry* entry = find(table, candidate)) return entry;
  }
  return find(table, "/index.html");
}

Result<Asset> get_asset(std::string_view request_path, AssetTable table) {
  const AssetEntry* entry = match_request(request_path, table);
  // Null comes back only when even the fallback /index.html is missing.
  if (entry == nullptr) return Error{"the asset table has no /index.html"};
  auto plain = brotli_decode(entry->compressed);
  if (!plain) return Error{"asset " + std::string(entry->path) + ": " + plain.error().message};
  return Asset{entry->path, content_type_for(entry->path), std::move(plain).value()};
}

Result<Asset> get_asset(std::string_view request_path) {
  return get_asset(request_path, embedded_assets());
}

Result<Asset> answer_request(std::string_view uri, AssetTable table) {
  if (!origin::contains(uri)) return Error{"not the page's origin: " + std::string(uri)};
  return get_asset(origin::path_of(uri), table);
}

}  // namespace pendalo::host
