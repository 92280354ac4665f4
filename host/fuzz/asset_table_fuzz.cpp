// The asset table's reader fed damaged tables: entries whose Brotli streams are cut short,
// bit-flipped, followed by junk or replaced by anything at all, under any keys, with or without
// "/index.html". The rules: a request is answered from its entry or refused with an error,
// never a crash or a read outside the stream; an undamaged entry gives back exactly its bytes;
// the decoder never gives more than its limit.
#include <brotli/encode.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_target.hpp"
#include "pendalo/host/asset_table.hpp"
#include "pendalo/host/brotli.hpp"

using namespace pendalo::host;

namespace {

std::string compressed(const std::string& plain, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 16, '\0');
  std::size_t size = out.size();
  if (BrotliEncoderCompress(quality, BROTLI_MIN_WINDOW_BITS, BROTLI_MODE_GENERIC, plain.size(),
                            reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_FALSE)
    return {};
  out.resize(size);
  return out;
}

struct Entry {
  std::string path;
  std::string plain;
  std::string stream;
  bool damaged;
};

// Damages a stream in one of the ways a corrupted table could; false when it left it whole.
bool damage(std::string& stream, FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      return false;
    case 1:
      if (stream.empty()) return false;
      stream.resize(in.ConsumeIntegralInRange<std::size_t>(0, stream.size() - 1));
      return true;
    case 2: {
      if (stream.empty()) return false;
      const auto at = in.ConsumeIntegralInRange<std::size_t>(0, stream.size() - 1);
      const auto bits = in.ConsumeIntegralInRange<unsigned>(1, 255);
      stream[at] = static_cast<char>(static_cast<unsigned char>(stream[at]) ^ bits);
      return true;
    }
    case 3:
      stream += in.ConsumeRandomLengthString(16) + "x";
      return true;
    default:
      stream = in.ConsumeRandomLengthString(256);
      return true;
  }
}

}  // namespace

// The generated table is not built in the fuzz preset; every request here names its table.
AssetTable pendalo::host::embedded_assets() { return {}; }

void pendalo::fuzz::exercise(std::span<const std::uint8_t> input) {
  FuzzedDataProvider in(input.data(), input.size());
  std::vector<Entry> entries(in.ConsumeIntegralInRange<std::size_t>(0, 4));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& entry = entries[i];
    entry.path =
        i == 0 && in.ConsumeBool() ? "/index.html" : "/" + in.ConsumeRandomLengthString(24);
    entry.plain = in.ConsumeRandomLengthString(512);
    entry.stream = compressed(entry.plain, in.ConsumeIntegralInRange(0, 3));
    entry.damaged = damage(entry.stream, in);
  }
  std::vector<AssetEntry> table;
  for (const Entry& entry : entries) table.push_back({entry.path, entry.stream});

  const std::string request = in.ConsumeRandomLengthString(64);
  const AssetEntry* chosen = match_request(request, table);
  auto asset = get_asset(request, table);
  PENDALO_FUZZ_CHECK(asset.ok() <= (chosen != nullptr));
  if (chosen != nullptr) {
    const Entry& entry = entries[static_cast<std::size_t>(chosen - table.data())];
    if (!entry.damaged) PENDALO_FUZZ_CHECK(asset.ok() && asset.value().bytes == entry.plain);
    if (asset.ok()) {
      PENDALO_FUZZ_CHECK(asset.value().path == entry.path);
      PENDALO_FUZZ_CHECK(asset.value().content_type == content_type_for(entry.path));
    }
  }

  // The decoder on its own, with what is left as the stream and a small limit.
  const std::size_t limit = in.ConsumeIntegralInRange<std::size_t>(0, 4096);
  auto plain = brotli_decode(in.ConsumeRemainingBytesAsString(), limit);
  PENDALO_FUZZ_CHECK(!plain.ok() || plain.value().size() <= limit);
}
