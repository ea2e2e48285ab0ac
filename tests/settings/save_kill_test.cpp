// The settings file must survive the program being killed while it saves,
// and what the killed save left goes with a later save once it is old.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "settings/ini_file.h"
#include "support/test_support.h"

namespace lumo {
namespace {

constexpr int kEntries = 20000;  // about 900 kB: a save takes a while

// The version of a complete file written by the save loop, or -1 when the
// file is not one whole version.
int WholeVersion(const std::string& path) {
  IniFile ini;
  if (!ini.Load(path)) return -1;
  int version = ini.GetInt("Main", "Version", -1);
  if (ini.GetInt("Main", "TotalSongNo", -1) != kEntries) return -1;
  const IniSection& list = ini.sections["List"];
  if (list.size() != static_cast<size_t>(kEntries)) return -1;
  std::string suffix = "-v" + std::to_string(version) + ".m4a";
  for (const auto& [key, value] : list) {
    if (value.size() < suffix.size() ||
        value.compare(value.size() - suffix.size(), suffix.size(), suffix) != 0) {
      return -1;
    }
  }
  return version;
}

TEST(SaveKillTest, SettingsFileSurvivesAKillDuringSave) {
  const std::string loop = LUMO_SAVE_LOOP;
  test::TempDir dir;
  std::string path = dir / "Lumo.ini";
  std::mt19937 random(12345);
  for (int round = 0; round < 10; ++round) {
    std::remove(path.c_str());
    test::BackgroundProcess saver({loop, path, std::to_string(kEntries)});
    ASSERT_TRUE(saver.started());
    // Once the second save is complete the loop is well under way: kill it
    // at a random moment of a later save.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (WholeVersion(path) < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    saver.Kill();
    EXPECT_GE(WholeVersion(path), 2) << "round " << round;
    test::AgeTemporaryFiles(dir.path());
    IniFile ini;
    ASSERT_TRUE(ini.Load(path));
    ini.modified = 1;
    ASSERT_EQ(ini.Save(path), 1);
    EXPECT_TRUE(test::TemporaryFiles(dir.path()).empty()) << "round " << round;
  }
}

}  // namespace
}  // namespace lumo
