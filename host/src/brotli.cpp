/*
 * Decompresses a whole Brotli stream held in memory into a string. The output buffer grows until
 * the stream ends or the size limit is reached.
 */
#include "pendalo/host/brotli.hpp"

#include <brotli/decode.h>

#include <memory>

namespace pendalo::host {

Result<std::string> brotli_decode(std::string_view compressed, std::size_t limit) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return Error{"cannot create a Brotli decoder"};

  std::string out;
  // Starts at three times the input plus 1024 bytes, capped at limit: 1000 compressed bytes start
  // with 4024.
  out.resize(compressed.size() * 3 + 1024 < limit ? compressed.size() * 3 + 1024 : limit);
  auto available_in = compressed.size();
  auto next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  std::size_t written = 0;
  for (;;) {
    std::size_t available_out = out.size() - written;
    // Recomputed each pass because resize may move the buffer. written is then read back from the
    // space the decoder left unused.
    auto next_out = reinterpret_cast<uint8_t*>(out.data()) + written;
    auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // All input was handed over at once, so leftover input after success, or a request for
        // more input, means a malformed stream.
        if (available_in != 0) return Error{"bytes after the end of the Brotli stream"};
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
