#pragma once
// What a window backend (WebKitGTK here) is asked to do. It carries no rules of its own: the
// view's behaviour comes as data in `LaunchSpec::view`, and every decision made while running
// (what to serve, where the view may go, when the window comes forward) by the hooks it is
// handed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pendalo/host/asset_table.hpp"
#include "pendalo/host/result.hpp"
#include "pendalo/host/settings.hpp"
#include "pendalo/host/view_rules.hpp"
#include "pendalo/host/wake_handle.hpp"

namespace pendalo::host {

struct WindowState {
  bool visible;
  bool minimised;
  bool foreground;
};

struct WindowOps {
  std::function<WindowState()> state;
  // Presents the window, using the launcher's activation token when there is one so that the
  // compositor lets it come forward and the launcher's startup sequence ends.
  std::function<void(std::string_view activation_token)> bring_forward;
  // Ends the launcher's startup sequence of `activation_token` without touching the window.
  std::function<void(std::string_view activation_token)> end_startup;
  // Tells the page that files were handed to the program; it asks for them (`pending_files`).
  std::function<void()> announce_files;
};

struct LaunchSpec {
  settings::WindowSpec window;
  ViewRules view;
  std::string_view application_id;
  std::string_view origin_scheme;
  std::string_view start_url;
  std::string data_dir;
  std::string cache_dir;
  // Run in the page's own world before its scripts; posts to `console_channel`.
  std::string_view console_script;
  std::string_view console_channel;
  // False for a view that works unseen (an export from the command line): its window is never
  // shown, and with an empty `data_dir` it keeps nothing on disk.
  bool shown = true;
  // Also run before the page's scripts, after the console script, when not empty.
  std::string page_script;
  // The channel whose {kind, text} messages reach `BackendHooks::page_message`, when not empty.
  // Each is answered (its promise settles) once handled, so the page can wait before sending more.
  std::string_view message_channel;
};

struct BackendHooks {
  // Every resource request to the origin's scheme, with its full URI.
  std::function<Result<Asset>(std::string_view uri)> serve;
  // Every navigation the view is asked to make, with its target URI.
  std::function<bool(std::string_view uri)> allow_navigation;
  // Every message the page posts on the console channel, as the level and text it gave.
  std::function<void(std::string_view level, std::string_view text)> page_console;
  // The page's files channel (page_files.hpp). `save_file` writes what the page gave to the path
  // the save dialog chose, `open_file` reads the one the open dialog chose, and `pending_files`
  // hands the page the files the program was given; each returns the answer for the page.
  std::function<std::string(const std::string& path, std::string_view text)> save_file;
  std::function<std::string(const std::string& path)> open_file;
  std::function<std::string()> pending_files;
  // An export the page renders in the window (page_export.hpp): `export_begin` starts the file at
  // the path the save dialog chose, `export_step` takes "chunk" (with its data), "done" or
  // "cancel"; each returns the answer for the page.
  std::function<std::string(const std::string& path, std::string_view format,
                            std::string_view rate)>
      export_begin;
  std::function<std::string(std::string_view step, std::string_view data)> export_step;
  // Watched on the event loop when present; `on_wake` runs on the main thread whenever it is
  // ready, with the window of label "main" or null when there is none.
  std::optional<WakeHandle> wake;
  std::function<void(const WindowOps* main_window)> on_wake;
  // Every message the page posts on the message channel; true ends the event loop.
  std::function<bool(std::string_view kind, std::string_view text)> page_message;
  // Called every second when present; true ends the event loop.
  std::function<bool()> heartbeat;
  // When present, a request from outside to stop (SIGINT, SIGTERM) is handed here by its name
  // and ends the event loop; without it such a request ends the program as the system does.
  std::function<void(std::string_view signal_name)> interrupted;
};

// What the program hands its backend: the window and view settings, the page origin, the
// profile folders and the console forwarding.
LaunchSpec launch_spec(std::string data_dir, std::string cache_dir);

// Opens the display, the window and its web view, loads the start page and runs the event
// loop until the window is closed. An error means the program could not start or run, or a
// hook failed with an exception (which ends the loop rather than reach the toolkit's C code).
Outcome run_window(const LaunchSpec& launch, const BackendHooks& hooks);

}  // namespace pendalo::host
