#pragma once
#include <webkit2/webkit2.h>

#include <memory>

#include "pendalo/host/backend.hpp"

namespace pendalo::host::gtk_webkit {

// The page's files channel on `view`: answers each request with the system's save or open
// dialog (over `window`) and the hooks' file access. Lives as long as the returned handle.
struct PageFilesChannel;
struct PageFilesChannelDeleter {
  void operator()(PageFilesChannel* channel) const;
};
std::unique_ptr<PageFilesChannel, PageFilesChannelDeleter> connect_page_files(
    WebKitWebView* view, GtkWindow* window, const BackendHooks& hooks);

// Tells the page that files were handed over; it then asks for them.
void announce_page_files(WebKitWebView* view);

}  // namespace pendalo::host::gtk_webkit
