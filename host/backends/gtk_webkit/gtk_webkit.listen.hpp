#pragma once
#include <webkit2/webkit2.h>

#include <memory>

namespace pendalo::host::gtk_webkit {

// Media streams on `view`, with the page's listening channel and the answer to every permission
// request (microphone_policy.hpp). Lives as long as the returned handle.
struct ListenChannel;
struct ListenChannelDeleter {
  void operator()(ListenChannel* channel) const;
};
std::unique_ptr<ListenChannel, ListenChannelDeleter> connect_listening(WebKitWebView* view);

}  // namespace pendalo::host::gtk_webkit
