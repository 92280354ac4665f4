/*
 * Builds the web view's launch description from fixed settings and origin constants, the caller's
 * data and cache folders, and the script and channel that forward page console messages to the
 * host.
 */
#include <utility>

#include "pendalo/host/backend.hpp"
#include "pendalo/host/origin.hpp"
#include "pendalo/host/page_console.hpp"

namespace pendalo::host {

// Both folder strings are moved into the spec, so callers hand over strings they no longer need.
LaunchSpec launch_spec(std::string data_dir, std::string cache_dir) {
  return LaunchSpec{settings::main_window,
                    settings::view_rules,
                    settings::application_id,
                    origin::scheme,
                    origin::start_url,
                    std::move(data_dir),
                    std::move(cache_dir),
                    console_forwarding_script(),
                    console_channel,
                    true,
                    {},
                    {}};
}

}  // namespace pendalo::host
