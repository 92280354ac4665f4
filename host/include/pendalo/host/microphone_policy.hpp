#pragma once
// Who may open the microphone. The web view has no prompt of its own, so every capture request
// is answered here: the page's own origin may have audio, and only while the player has Listen
// on, as the page last said on its listening channel. Video, the screen and every other origin
// are refused. Nothing heard is kept by the host.
#include <string_view>

namespace pendalo::host {

// The channel's name, window.webkit.messageHandlers.<name> on WebKit; the page posts
// {"listening": "on"} before it asks for the microphone and {"listening": "off"} after it let go.
inline constexpr std::string_view listen_channel = "pendaloListen";

struct CaptureRequest {
  std::string_view page_uri;  // the page that asked
  bool audio;
  bool video;
  bool display;  // the screen or a window
};

bool allow_capture(const CaptureRequest& request, bool listening);

// The page's word on the channel: "on" turns listening on; anything else, or nothing, is off.
bool listening_from(std::string_view word);

}  // namespace pendalo::host
