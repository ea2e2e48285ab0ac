// What run.sh tells a newcomer while the player starts: the real player
// on a virtual X server, and the script's wait for its sound, for a song
// that plays at once and one that is converted first.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop_support.h"
#include "support/test_support.h"

namespace lumo {
namespace {

struct RunCase {
  const char* name;
  const char* media;  // copied as "song" with the media's extension
  bool converted;
};

#ifdef LUMO_PLAYER_PATH
TEST(RunScript, WaitsForTheSoundAndSaysWhatItWaitsFor) {
  const RunCase cases[] = {
      {"an M4A song", "he2-stereo.m4a", false},
      {"an MP3 song", "conv-stereo.mp3", true},
  };
  if (!test::FileExists(test::TestData("conv-stereo.mp3"))) GTEST_SKIP() << "no test media";
  test::VirtualDisplay display;
  test::PrivateBus bus;
  if (!display.ok() || !bus.ok()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    std::filesystem::copy_file(LUMO_PLAYER_PATH, dir / "lumo");
    const std::string song =
        test::CopyMedia(dir, c.media, "song" + std::filesystem::path(c.media).extension().string());
    // The player as run.sh starts it, and ended by its id after the wait.
    auto r = test::Run({"bash", "-c",
                        "cd \"$1\" || exit 9; ./lumo \"$3\" & p=$!; \"$2\" \"$p\" \"$3\"; s=$?; "
                        "kill \"$p\"; wait \"$p\"; exit $s",
                        "_", dir.path(), test::SourceDir() + "/scripts/await-sound.sh", song});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("did not start"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("converted to M4A first") != std::string::npos, c.converted) << r.out;
  }
}
#endif

}  // namespace
}  // namespace lumo
