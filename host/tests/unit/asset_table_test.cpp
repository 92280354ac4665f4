/*
 * Tests the table of compressed page files: which entry a request path selects, the content type
 * each entry gets, that every entry decodes to the bytes it was built from, and the Brotli
 * decoder's size limit. compress makes real Brotli streams so FixtureTable can build small tables
 * with lookup shapes the embedded one lacks. fnv1a rehashes decoded bytes to compare with the hash
 * recorded for each embedded file.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "embedded_files.hpp"
#include "pendalo/host/asset_table.hpp"
#include "pendalo/host/brotli.hpp"

using namespace pendalo::host;
using namespace std::string_literals;

namespace {

// The buffer is sized from BrotliEncoderMaxCompressedSize plus 16 spare bytes; size goes in as
// that capacity and comes back as the number of bytes written, which resize then keeps.
std::string compress(const std::string& plain) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                        reinterpret_cast<const uint8_t*>(plain.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Exercises the two lookup steps the real table never reaches ("n.html" for a name that is not
// "index", "n/index.html") and their order.
struct FixtureTable {
  std::vector<std::pair<std::string, std::string>> files;  // path, compressed
  std::vector<AssetEntry> entries;
  explicit FixtureTable(std::vector<std::pair<std::string, std::string>> plain_files)
      : files(std::move(plain_files)) {
    // Every file is compressed before entries are built in a second pass, so each entry sees the
    // final compressed string, and files is not changed afterwards.
    for (auto& [path, bytes] : files) bytes = compress(bytes);
    for (const auto& [path, bytes] : files) entries.push_back({path, bytes});
  }
  AssetTable table() const { return entries; }
};

// 64-bit FNV-1a: start from the offset basis, then for each byte XOR it in and multiply by the FNV
// prime, wrapping modulo 2^64.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

struct MatchCase {
  std::string request;
  std::string_view key;
};

// Escapes are decoded once, so "%62%65" gives "be". The query or fragment is cut at the first ? or
// #, yet a decoded "%3F" stays part of the name. One trailing slash is dropped but not two.
// Matching is case-sensitive, so "/assets/index-c152pn25.js" misses the real "-C152pN25" file.
const MatchCase embedded_cases[] = {
    // valid: the steps as a browser sends them
    {"", "/index.html"},
    {"/", "/index.html"},
    {"/index.html", "/index.html"},
    {"/index", "/index.html"},
    {"/index/", "/index.html"},
    {"/samples/bell.wav", "/samples/bell.wav"},
    {"/samples/bell.wav?v=2#start", "/samples/bell.wav"},
    {"/samples/bell.wav#x?y", "/samples/bell.wav"},
    {"/samples/bell.wav/", "/samples/bell.wav"},
    {"/assets/metronome_core_bg-BAXsXO6A.wasm", "/assets/metronome_core_bg-BAXsXO6A.wasm"},
    {"/samples/bell%2Ewav", "/samples/bell.wav"},
    {"/samples%2Fbell.wav", "/samples/bell.wav"},
    {"/samples/%62%65ll.wav", "/samples/bell.wav"},
    // names that are not entries get the page
    {"/samples", "/index.html"},
    {"/samples/", "/index.html"},
    {"/samples/bell.wav//", "/index.html"},
    {"/samples/bell", "/index.html"},
    {"/assets/metronome_core_bg-BAXsXO6A", "/index.html"},
    {"/SAMPLES/BELL.WAV", "/index.html"},
    {"/samples/Bell.wav", "/index.html"},
    {"/Index.html", "/index.html"},
    {"/assets/index-c152pn25.js", "/index.html"},
    // hostile: only table entries can ever be selected
    {"/samples/bell.wav%3Fx", "/index.html"},
    {"/samples/bell.wav%", "/index.html"},
    {"/samples/bell.wav%2", "/index.html"},
    {"/samples/bell.wav%zz", "/index.html"},
    {"/samples/%zzbell.wav", "/index.html"},
    {"/samples/%%62ell.wav", "/index.html"},
    {"/assets/../samples/bell.wav", "/index.html"},
    {"/samples/./bell.wav", "/index.html"},
    {"/../../../../etc/passwd", "/index.html"},
    {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
    {"/samples/bell%00.wav", "/index.html"},
    {"/samples/bell.wav\0"s, "/index.html"},
    {"/samples/bell.wav%00", "/index.html"},
    {"/samples/\xff\xfe.wav", "/index.html"},
    {"/samples/%C3%28.wav", "/index.html"},
    {"//samples/bell.wav", "/index.html"},
    {"/" + std::string(200000, 'a'), "/index.html"},
    {std::string(100000, '%'), "/index.html"},
    {"/" + std::string(100000, '/'), "/index.html"},
};

}  // namespace

// Every request must yield an entry because this table holds /index.html; substr(0, 80) keeps
// failure messages short for the 200000-character cases.
TEST(AssetTable, EveryRequestSelectsTheEntryTheStepsGive) {
  for (const auto& c : embedded_cases) {
    const AssetEntry* entry = match_request(c.request, embedded_assets());
    ASSERT_NE(entry, nullptr) << c.request.substr(0, 80);
    EXPECT_EQ(entry->path, c.key) << c.request.substr(0, 80);
  }
}

// /x has all three forms and takes the exact name; /y lacks only the exact one and takes .html; /z
// has only the index. "/z%2Findex" decodes to "/z/index", which the .html step turns into
// "/z/index.html".
TEST(AssetTable, StepsAreTriedInOrderNameThenHtmlThenIndexThenPage) {
  FixtureTable fixture({{"/index.html", "page"},
                        {"/x", "x"},
                        {"/x.html", "x.html"},
                        {"/x/index.html", "x/index"},
                        {"/y.html", "y.html"},
                        {"/y/index.html", "y/index"},
                        {"/z/index.html", "z/index"}});
  const MatchCase cases[] = {
      {"/x", "/x"},
      {"/x/", "/x"},
      {"/y", "/y.html"},
      {"/y/", "/y.html"},
      {"/z", "/z/index.html"},
      {"/z/", "/z/index.html"},
      {"/z%2Findex", "/z/index.html"},
      {"/w", "/index.html"},
  };
  for (const auto& c : cases) {
    const AssetEntry* entry = match_request(c.request, fixture.table());
    ASSERT_NE(entry, nullptr) << c.request;
    EXPECT_EQ(entry->path, c.key) << c.request;
  }
}

// With no /index.html there is nothing to fall back on: an unmatched name gives nullptr and
// get_asset fails, while an exact name still succeeds.
TEST(AssetTable, ATableWithoutThePageAnswersNothing) {
  FixtureTable fixture({{"/a.js", "a"}, {"/b.js", "b"}});
  EXPECT_EQ(match_request("/b", fixture.table()), nullptr);
  EXPECT_FALSE(get_asset("/b", fixture.table()));
  EXPECT_TRUE(get_asset("/a.js", fixture.table()));
}

TEST(AssetTable, HoldsExactlyTheThirteenFilesOfThePage) {
  std::set<std::string_view> keys;
  for (const auto& entry : embedded_assets()) keys.insert(entry.path);
  EXPECT_EQ(keys, (std::set<std::string_view>{
                      "/index.html", "/assets/index-C152pN25.js", "/assets/journal-plots.js",
                      "/assets/timing-plots.js", "/assets/metronome_core_bg-BAXsXO6A.wasm",
                      "/samples/woodblock.wav", "/samples/bell.wav", "/samples/triangle.wav",
                      "/samples/deep-bell.wav", "/samples/marimba.wav", "/samples/cowbell.wav",
                      "/samples/timpani.wav", "/samples/gong.wav"}));
  // The set merges duplicate names, so this count catches a table that holds one file twice.
  EXPECT_EQ(embedded_assets().size(), 13u);
}

TEST(AssetTable, EveryEntryDecodesToTheFileItWasMadeFrom) {
  // The counts must agree first, so the per-file checks below cover the whole table; get_asset
  // with one argument reads the embedded table.
  ASSERT_EQ(std::size(embedded_files), embedded_assets().size());
  for (const auto& file : embedded_files) {
    auto asset = get_asset(file.path);
    ASSERT_TRUE(asset) << file.path << ": " << asset.error().message;
    EXPECT_EQ(asset.value().path, file.path);
    EXPECT_EQ(asset.value().content_type, content_type_for(file.path));
    EXPECT_EQ(asset.value().bytes.size(), file.size) << file.path;
    EXPECT_EQ(fnv1a(asset.value().bytes), file.fnv1a) << file.path << " differs from its file";
  }
}

TEST(AssetTable, ContentTypesFollowTheTable) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-C152pN25.js", "text/javascript"},
      {"/assets/journal-plots.js", "text/javascript"},
      {"/assets/metronome_core_bg-BAXsXO6A.wasm", "application/wasm"},
      {"/samples/woodblock.wav", "audio/x-wav"},
      {"/samples/gong.wav", "audio/x-wav"},
      {"/unknown.bin", "application/octet-stream"},
  };
  for (auto [key, type] : cases) EXPECT_EQ(content_type_for(key), type) << key;
}

TEST(AssetTable, TheCoreModuleIsServedAsWasmWithMagicAndVersionOne) {
  auto asset = get_asset("/assets/metronome_core_bg-BAXsXO6A.wasm");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset.value().content_type, "application/wasm");
  // A WebAssembly binary begins with "\0asm" followed by version 1 as a four-byte little-endian
  // number.
  EXPECT_EQ(asset.value().bytes.substr(0, 8), "\0asm\x01\0\0\0"s);
}

TEST(AssetTable, AMissingResourceGetsThePageAsHtml) {
  auto missing = get_asset("/samples/nothing.wav");
  auto page = get_asset("/index.html");
  ASSERT_TRUE(missing && page);
  // The fallback is served as text/html, not as the type the .wav name would give.
  EXPECT_EQ(missing.value().content_type, "text/html");
  EXPECT_EQ(missing.value().bytes, page.value().bytes);
}

TEST(AssetTable, ADamagedEntryFailsTheRequest) {
  std::string good = compress("the page, " + std::string(5000, 'x'));
  // Half a stream, a stream missing its last byte, one with bytes after its end, a non-Brotli
  // string and an empty one must all fail rather than serve partial output.
  const std::string streams[] = {good.substr(0, good.size() / 2), good.substr(0, good.size() - 1),
                                 good + "extra", "not brotli at all", ""};
  for (const auto& stream : streams) {
    AssetEntry entries[] = {{"/index.html", stream}};
    auto asset = get_asset("/", entries);
    EXPECT_FALSE(asset) << stream.size() << " bytes";
  }
  AssetEntry intact[] = {{"/index.html", good}};
  EXPECT_TRUE(get_asset("/", intact));
}

TEST(Brotli, DecodesAcrossOutputGrowthAndRefusesPastTheLimit) {
  // Three million bytes, with a varied character at every seventh place, make the decoded output
  // large enough that it must grow while decoding.
  std::string plain(3'000'000, 'a');
  for (std::size_t i = 0; i < plain.size(); i += 7) plain[i] = static_cast<char>('a' + i % 23);
  auto packed = compress(plain);
  auto decoded = brotli_decode(packed);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded.value() == plain);
  // The second argument is the largest output allowed: one byte under the plain size is refused,
  // and exactly the size is accepted.
  EXPECT_FALSE(brotli_decode(packed, plain.size() - 1));
  EXPECT_TRUE(brotli_decode(packed, plain.size()));
}
