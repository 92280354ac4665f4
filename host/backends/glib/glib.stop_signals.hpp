// Ctrl-C and SIGTERM as events of the running GLib loop, for both web-view backends: a stop asked
// for from outside is heard by its name, so that what the run holds (an export's temporary file)
// is cleaned up on the way out instead of the process ending where it stands.
#pragma once

#include <glib-unix.h>

#include <csignal>
#include <functional>
#include <utility>

namespace pendalo::host::glib {

class StopSignals {
 public:
  // `on_stop` hears "SIGINT" or "SIGTERM" and must not throw; given none, no signal is taken over.
  explicit StopSignals(std::function<void(const char* name)> on_stop)
      : on_stop_(std::move(on_stop)) {
    if (!on_stop_) return;
    sources_[0] = g_unix_signal_add(SIGINT, heard, &interrupt_);
    sources_[1] = g_unix_signal_add(SIGTERM, heard, &terminate_);
  }
  ~StopSignals() {
    for (guint source : sources_) {
      if (source != 0) g_source_remove(source);
    }
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct Heard {
    StopSignals* self;
    const char* name;
  };

  static gboolean heard(gpointer data) {
    const auto& heard = *static_cast<const Heard*>(data);
    heard.self->on_stop_(heard.name);
    return G_SOURCE_CONTINUE;
  }

  std::function<void(const char*)> on_stop_;
  Heard interrupt_{this, "SIGINT"};
  Heard terminate_{this, "SIGTERM"};
  guint sources_[2] = {0, 0};
};

}  // namespace pendalo::host::glib
