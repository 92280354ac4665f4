/*
 * Decides whether the view composites, given facts about the GL driver. Software rendering is
 * assumed when the always_software setting is on, or when the lower-cased renderer name contains a
 * known CPU rasteriser name. In that case compositing happens only if the rules allow it on
 * software GL.
 */
#include "pendalo/host/view_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace pendalo::host {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool software_gl(const GlFacts& gl) {
  // Mesa reads any value but "0", "false" and empty as on.
  std::string forced = lower(gl.always_software);
  if (!forced.empty() && forced != "0" && forced != "false") return true;
  std::string renderer = lower(gl.renderer);
  constexpr std::array<std::string_view, 4> cpu_rasterisers{"llvmpipe", "softpipe", "swrast",
                                                            "software rasterizer"};
  // Any substring counts, so a renderer reported as "LLVMPIPE (…)" matches after lowering.
  return std::any_of(cpu_rasterisers.begin(), cpu_rasterisers.end(), [&](std::string_view name) {
    return renderer.find(name) != std::string::npos;
  });
}

bool composites(const ViewRules& rules, const GlFacts& gl) {
  // The rule's flag wins, so the renderer is only examined when compositing on software GL is not
  // allowed.
  return rules.composite_on_software_gl || !software_gl(gl);
}

}  // namespace pendalo::host
