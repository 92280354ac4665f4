/*
 * Lets a page use the microphone only for audio-only requests from the app's own origin while
 * listening is on.
 */
#include "pendalo/host/microphone_policy.hpp"

#include "pendalo/host/origin.hpp"

namespace pendalo::host {

bool allow_capture(const CaptureRequest& request, bool listening) {
  return listening && request.audio && !request.video && !request.display &&
         origin::contains(request.page_uri);
}

// Only the exact word "on" turns listening on; "On", "yes" or an empty word leave it off.
bool listening_from(std::string_view word) { return word == "on"; }

}  // namespace pendalo::host
