#include "pendalo/host/brotli.hpp"

#include <brotli/decode.h>

#include <memory>

namespace pendalo::host {

Result<std::string> brotliDecode(std::string_view compressed, std::size_t limit) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return Error{"cannot create a Brotli decoder"};

  std::string out;
  out.resize(compressed.size() * 3 + 1024 < limit ? compressed.size() * 3 + 1024 : limit);
  auto availableIn = compressed.size();
  auto nextIn = reinterpret_cast<const uint8_t*>(compressed.data());
  std::size_t written = 0;
  for (;;) {
    std::size_t availableOut = out.size() - written;
    auto nextOut = reinterpret_cast<uint8_t*>(out.data()) + written;
    auto result = BrotliDecoderDecompressStream(state.get(), &availableIn, &nextIn, &availableOut,
                                                &nextOut, nullptr);
    written = out.size() - availableOut;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (availableIn != 0) return Error{"bytes after the end of the Brotli stream"};
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        if (out.size() >= limit) return Error{"Brotli stream decodes to more than the limit"};
        out.resize(out.size() * 2 < limit ? out.size() * 2 : limit);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return Error{"truncated Brotli stream"};
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return Error{std::string("damaged Brotli stream: ") +
                     BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get()))};
    }
  }
}

}  // namespace pendalo::host
