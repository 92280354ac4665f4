// An exception thrown by the program's own code while the web engine has called it (the page's
// message, mid-export) must never unwind into the engine's C code: the backend catches it, ends
// its loop and reports it, and the export ends with that error and leaves no temporary file.
// Built once against each backend (the window's WebKitGTK under a display, the headless WPE).
//   callback_exception <empty folder>        exit 0 passed, 1 failed
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "pendalo/host/asset_table.hpp"
#include "pendalo/host/backend.hpp"
#include "pendalo/host/export_session.hpp"
#include "pendalo/host/origin.hpp"

using namespace pendalo::host;

namespace {

constexpr const char* planted = "a failure planted in the page's message";

bool check(bool ok, const std::string& what) {
  std::cout << (ok ? "ok: " : "FAILED: ") << what << '\n';
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  ExportJob job;
  job.out = (folder / "track.wav").string();
  job.seconds = 60;
  job.bits = 16;
  const std::string scheme =
      R"({"pendalo": 1, "name": "click", "scene": [{"x": 0.5, "length": 0.3, "material": 0,)"
      R"( "bpm": 120, "playing": true, "seq": 1, "tone": 0}], "settings": {"musical": false,)"
      R"( "measure": 4, "accent": "soft"}})";
  auto writer = SoundFileWriter::open(job.out, sound_format(job.out, 48000, 16, 2).value());
  if (!writer) return check(false, writer.error().message), 1;
  ExportSession session(std::move(writer.value()), ExportSession::Clock::now());

  LaunchSpec launch = launch_spec("", "");
  launch.shown = false;
  launch.page_script = export_job_script(job, scheme);
  launch.message_channel = export_channel;
  BackendHooks hooks;
  hooks.serve = [](std::string_view uri) { return answer_request(uri, embedded_assets()); };
  hooks.allow_navigation = [](std::string_view uri) { return origin::contains(uri); };
  int chunks = 0;
  hooks.page_message = [&](std::string_view kind, std::string_view text) {
    // The second piece, so that the file has frames in it when the failure comes.
    if (kind == "chunk" && ++chunks == 2) throw std::runtime_error(planted);
    return session.receive(kind, text, ExportSession::Clock::now());
  };
  hooks.heartbeat = [&session] { return session.check(ExportSession::Clock::now()); };

  auto status = run_window(launch, hooks);
  if (!status) session.fail(status.error().message);
  bool ok = check(chunks == 2, "the page posted pieces until the failure");
  ok &= check(!status && status.error().message == planted,
              "the loop ended with the failure: " + (status ? "none" : status.error().message));
  ok &= check(session.over() && !session.result(), "the export ended with an error");
  ok &= check(std::filesystem::is_empty(folder), "no file is left in the folder");
  return ok ? 0 : 1;
}
