/*
 * Checks when an export must go to the separate headless program, and where that program is looked
 * for.
 */
#include "pendalo/host/export_view.hpp"

#include <gtest/gtest.h>

using namespace pendalo::host;

TEST(ExportView, TheHeadlessViewRendersAnExportOnlyWithoutADisplay) {
  const std::vector<std::string> exporting = {"pendalo", "--export", "a.wav", "--from",
                                              "s.pendalo"};
  const std::vector<std::string> window = {"pendalo", "s.pendalo"};
  const std::vector<std::string> refused = {"pendalo", "--export", "a.mp3", "--from", "s.pendalo"};
  // A null display value and an empty one both count as no display. A value in either of the two
  // display arguments keeps the export in this program.
  EXPECT_TRUE(export_needs_headless_view(exporting, nullptr, nullptr));
  EXPECT_TRUE(export_needs_headless_view(exporting, "", ""));
  EXPECT_FALSE(export_needs_headless_view(exporting, ":0", nullptr));
  EXPECT_FALSE(export_needs_headless_view(exporting, nullptr, "wayland-0"));
  // The window, and refused arguments, keep to the program that says why.
  EXPECT_FALSE(export_needs_headless_view(window, nullptr, nullptr));
  EXPECT_FALSE(export_needs_headless_view(refused, nullptr, nullptr));
}

TEST(ExportView, TheHeadlessProgramIsLookedForBesideThenInstalled) {
  // The first path sits beside the running program; the second joins the given relative folder
  // onto the program's folder. A program path with no folder yields no paths at all.
  EXPECT_EQ(headless_export_paths("/usr/bin/pendalo", "../libexec/pendalo"),
            (std::vector<std::string>{"/usr/bin/pendalo-headless-export",
                                      "/usr/bin/../libexec/pendalo/pendalo-headless-export"}));
  EXPECT_TRUE(headless_export_paths("pendalo", "../libexec").empty());
}
