/*
 * Supplies a script for pages that hooks console.error, console.warn, uncaught errors and
 * unhandled promise rejections and posts each as a level and joined text to the host's
 * pendaloConsole handler. On the host side console_lines turns one such message into prefixed log
 * lines, cut to max_console_bytes.
 */
#include "pendalo/host/page_console.hpp"

namespace pendalo::host {

// The script does nothing when the handler is absent, swallows failures while posting, and still
// calls the original console method after posting.
std::string_view console_forwarding_script() {
  // Arguments are joined as the console shows them; an Error gives its name, message and stack.
  return R"js((() => {
  const channel = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.pendaloConsole;
  if (!channel) return;
  const show = (value) => {
    if (typeof value === 'string') return value;
    if (value instanceof Error) return value.stack ? `${value}\n${value.stack}` : String(value);
    try {
      const json = JSON.stringify(value);
      return json === undefined ? String(value) : json;
    } catch {
      return String(value);
    }
  };
  const post = (level, values) => {
    try {
      channel.postMessage({ level, text: Array.from(values, show).join(' ') });
    } catch {}
  };
  for (const level of ['error', 'warn']) {
    const original = console[level];
    console[level] = function (...values) {
      post(level, values);
      return original.apply(this, values);
    };
  }
  addEventListener('error', (event) => post('error', [event.error ?? event.message]));
  addEventListener('unhandledrejection', (event) =>
    post('error', ['Uncaught (in promise)', event.reason]));
})();)js";
}

std::string console_lines(std::string_view level, std::string_view text) {
  // Any level other than "error" is shown as a warning.
  const std::string prefix = level == "error" ? "page: error: " : "page: warning: ";
  bool cut = text.size() > max_console_bytes;
  // The cut counts bytes, before newlines gain their prefixes.
  if (cut) text = text.substr(0, max_console_bytes);
  std::string out = prefix;
  for (char c : text) {
    if (c == '\n') {
      out += '\n';
      // Each line of a multi-line message carries the prefix, so every log line shows where it
      // came from.
      out += prefix;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      // Other control characters, tab and carriage return included, and DEL become spaces, so a
      // message breaks lines only at its newlines.
      out += ' ';
    } else {
      out += c;
    }
  }
  // The marker ends the last line, e.g. "page: warning: abc [cut]".
  if (cut) out += " [cut]";
  out += '\n';
  return out;
}

}  // namespace pendalo::host
