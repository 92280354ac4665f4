#pragma once
// The page and everything it loads live in the executable as one constant table; a request is
// only ever answered from it, never from a file.
#include <span>
#include <string>
#include <string_view>

#include "pendalo/host/result.hpp"

namespace pendalo::host {

struct AssetEntry {
  std::string_view path;        // absolute on the page origin, e.g. "/index.html"
  std::string_view compressed;  // one Brotli stream, no header
};

using AssetTable = std::span<const AssetEntry>;

// The table generated from dist/ at build time (library pendalo_host_assets).
AssetTable embedded_assets();

struct Asset {
  std::string_view path;  // the table key that answered
  std::string_view content_type;
  std::string bytes;
};

// Content type a table key is served with, by its file extension.
std::string_view content_type_for(std::string_view key);

// The entry a request path selects: query and fragment dropped, one trailing "/" removed,
// percent-escapes decoded, then the name itself, name + ".html", name + "/index.html" and
// finally "/index.html". Null only for a table without "/index.html".
const AssetEntry* match_request(std::string_view request_path, AssetTable table);

Result<Asset> get_asset(std::string_view request_path, AssetTable table);
Result<Asset> get_asset(std::string_view request_path);

// A request of the web view by its full URI: only the page's own origin is answered, by the
// path; a URI of any other authority on the scheme is refused.
Result<Asset> answer_request(std::string_view uri, AssetTable table);

}  // namespace pendalo::host
