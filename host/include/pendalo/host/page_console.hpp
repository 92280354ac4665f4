#pragma once
// The page's console errors and warnings, passed to the host's standard error so that a page
// that fails to start (a blank window) leaves a trace. The page calls nothing of the host: a
// script the view runs before the page's own wraps console.error and console.warn and posts
// each call, and the page's uncaught errors, on one message channel.
#include <cstddef>
#include <string>
#include <string_view>

namespace pendalo::host {

// The channel's name, window.webkit.messageHandlers.<name> on WebKit.
inline constexpr std::string_view console_channel = "pendaloConsole";

// Runs at document start in the page's own world; posts {level: "error" | "warn", text}.
std::string_view console_forwarding_script();

// Every line of the message, each prefixed "page: error: " or "page: warning: " and ended by a
// newline. The text comes from the page, so control characters are shown as spaces and a
// message is cut at `max_console_bytes`.
inline constexpr std::size_t max_console_bytes = 8192;
std::string console_lines(std::string_view level, std::string_view text);

}  // namespace pendalo::host
