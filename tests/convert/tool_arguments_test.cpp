// lumo-tool's arguments: "--" ends the options, so that a file whose name
// begins with "-" can be named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace lumo {
namespace {

// Runs the built tool once per table row, each time with a file name that looks like an option
// placed after "--", and takes exit status 0 plus the expected text or file as the sign that the
// name was read as a name.
TEST(ToolArgumentsTest, ADoubleDashEndsTheOptions) {
  test::TempDir dir;
  std::filesystem::copy_file(test::TestData("conv-stereo.wav"), dir / "--help.wav");
  std::filesystem::copy_file(test::TestData("short-lc.m4a"), dir / "--eq.m4a");
  test::WriteFile(dir / "--at.lrc", "[00:01.00]the line\n");
  test::WriteFile(dir / "--x.ini", "[Main]\r\nVolume=40\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string output;  // printed, or the file made
  };
  const Case cases[] = {
      {.args = {"convert", "--", "--help.wav"}, .output = "--help.m4a"},
      {.args = {"export", "--", "--eq.m4a"}, .output = "--eq.wav"},
      {.args = {"skin", "--", "--tall.ppm"}, .output = "--tall.ppm"},
      {.args = {"lyrics", "--", "--at.lrc"}, .output = "the line"},
      {.args = {"settings", "--", "--x.ini"}, .output = "volume=40"},
  };
  for (const Case& c : cases) {
    // env -C makes the test's folder the working directory, so the names can be given bare; with
    // the folder's path in front they would no longer begin with a dash.
    std::vector<std::string> argv{"env", "-C", dir.path(), test::ToolPath()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test::CommandResult r = test::Run(argv);
    EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
    EXPECT_TRUE(r.out.find(c.output) != std::string::npos || test::FileExists(dir / c.output))
        << c.args[0] << ": " << r.out;
  }
}

}  // namespace
}  // namespace lumo
