/*
 * Runs a table of paths through InnerPath, PathRootLength and PathFolder, which on Linux split at
 * "/" alone.
 */
#include "platform/path_form.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

// On Linux "\" and "C:" are bytes of a name: every path is already inner.
TEST(PathForm, LinuxPathsAreInnerAsTheyStand) {
  struct Case {
    const char* path;
    // 1 for a leading "/", even a doubled one, otherwise 0.
    size_t root;
    // Ends without its "/", except for the root itself; empty when the path has no "/".
    const char* folder;
  } cases[] = {
      {.path = "/music/a.m4a", .root = 1, .folder = "/music"},
      {.path = "/a.m4a", .root = 1, .folder = "/"},
      {.path = "a.m4a", .root = 0, .folder = ""},
      {.path = "dir/a.m4a", .root = 0, .folder = "dir"},
      {.path = "C:/music/a.m4a", .root = 0, .folder = "C:/music"},
      {.path = "C:\\music\\a.m4a", .root = 0, .folder = ""},
      {.path = "//server/share/a.m4a", .root = 1, .folder = "//server/share"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InnerPath(c.path), c.path);
    EXPECT_EQ(PathRootLength(c.path), c.root) << c.path;
    EXPECT_EQ(PathFolder(c.path), c.folder) << c.path;
  }
}

}  // namespace
}  // namespace lumo
