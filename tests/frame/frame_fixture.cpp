/*
 * Builds a complete player frame around fakes and drives it by a clock that the test moves. Input
 * helpers hand an event to the frame and then run one frame of 40 ms, except MoveTo, whose
 * position is picked up by whatever comes next. Calls the frame makes to its window side collect
 * in services_, and Take both returns and clears them. Questions and conversion jobs reach the
 * fixture through global handlers, which SetUp installs and TearDown removes, so only one fixture
 * can be live at a time.
 */
#include "frame_fixture.h"

#include "engine/effect_values.h"
#include "engine/sound_output.h"
#include "graphics/skin.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/key_codes.h"
#include "support/test_support.h"

namespace lumo::test {

void FakeServices::SetMenuText(int id, const std::u16string& text) {
  Log("Text " + std::to_string(id) + " " + Utf16ToUtf8(text));
}

namespace {
std::string testConversionTarget;
// Points into the live fixture and is read only by the conversion source that SetUp installs.
std::atomic<float>* testConversionPercent = nullptr;
FakeServices* askedServices = nullptr;  // where the frame's questions are recorded

// Without a live fixture the question is not recorded and the answer is No.
bool RecordQuestion(std::string_view text, std::string_view caption) {
  if (askedServices == nullptr) return false;
  askedServices->questions.push_back(std::string(caption) + ": " + AnsiToUtf8(std::string(text)));
  return askedServices->answerYes;
}
}  // namespace

void SetConversionTarget(const std::string& path) { testConversionTarget = path; }

void FrameTest::SetUp() {
  settings = Settings();  // fresh also when a test runs SetUp again
  askedServices = &services_;
  SetYesNoHandler(RecordQuestion);
  playlist_ = Playlist();
  SetConversionTarget("");
  testConversionPercent = &conversionProgress_;
  // Evaluated at each query, so a changed target or percent shows up the next time the frame asks.
  SetConversionSource([] {
    if (testConversionTarget.empty()) return std::vector<ConvertingFile>{};
    return std::vector<ConvertingFile>{{testConversionTarget, testConversionPercent->load()}};
  });
  SoundConfig config;
  config.device = &sink_;
  ASSERT_EQ(SoundStartup(config), 0);
  const char* failed = "";
  ASSERT_TRUE(SetUpFrameGraphics(skin, kFormat565, &failed)) << failed;
  // Row by row, so pixel (x, y) is at y * kWindowWidth + x. It must be read before the frame
  // exists and draws over the surface.
  for (int y = 0; y < kWindowHeight; ++y)
    for (int x = 0; x < kWindowWidth; ++x) skin_.push_back(skin.compositionSurface->PixelAt(x, y));
  engine_ = std::make_unique<PlaybackEngine>(effects_, &sink_, queue_.Handler());
  frame_ = std::make_unique<PlayerFrame>(FrameServices{services_, services_, services_}, *engine_,
                                         skin, playlist_, settings);
  Frame();  // the first frame
  Frame();  // the first drawing pass
  // Drops the calls of start-up, so a test sees only its own.
  services_.Take();
}

// Undoes SetUp in reverse: the frame goes before the engine it was given. The engine may be null
// when an ASSERT ended SetUp early.
void FrameTest::TearDown() {
  frame_.reset();
  if (engine_) engine_->Stop();
  engine_.reset();
  ReleaseFrameGraphics(skin);
  SoundShutdown();
  SetConversionSource(nullptr);
  SetConversionTarget("");
  SetYesNoHandler(nullptr);
  askedServices = nullptr;
}

void FrameTest::FillPlaylist(int count) {
  for (int i = 0; i < count; ++i) {
    const std::string name = "s" + std::to_string(i);
    playlist_.AddEntry("/m/" + name + ".m4a", name + ".m4a", "");
  }
  // The entries went straight into the playlist, so the frame has to be told that its list
  // changed.
  frame_->state().flags.listDirty = true;
  Frame();
}

std::string FrameTest::Song(const std::string& name) const { return TestData(name); }

void FrameTest::Frame() {
  now_ += 40;
  frame_->RunFrame(now_);
}

void FrameTest::Frames(int ms) {
  // Rounds up to whole frames: 120 ms gives 3, 100 ms also 3, 0 none.
  for (int t = 0; t < ms; t += 40) Frame();
}

void FrameTest::MoveTo(int x, int y) { frame_->OnMouseMove(x, y); }

void FrameTest::Press(int x, int y) {
  MoveTo(x, y);
  frame_->OnLeftDown();
  Frame();
}

void FrameTest::Release() {
  frame_->OnLeftUp();
  Frame();
}

void FrameTest::Click(int x, int y) {
  Press(x, y);
  Release();
}

void FrameTest::DoubleClick(int x, int y) {
  Click(x, y);
  // The double-click event stands in for the second press, so only a release follows it.
  frame_->OnLeftDoubleClick();
  Frame();
  Release();
}

void FrameTest::KeyDown(int key) {
  frame_->OnKeyDown(key, false, true);
  Frame();
}

void FrameTest::KeyUp(int key) {
  frame_->OnKeyUp(key, false, true);
  Frame();
}

void FrameTest::Key(int key) {
  KeyDown(key);
  KeyUp(key);
}

void FrameTest::Wheel(int delta) {
  frame_->OnWheel(delta);
  Frame();
}

std::string FrameTest::Order() const {
  std::string order;
  for (int i = 0; i < playlist_.Count(); ++i) {
    if (i) order += ",";
    order += playlist_.EntryAt(i)->title;
  }
  return order;
}

std::vector<int> FrameTest::Selection() {
  return std::vector<int>(list().selection.begin(), list().selection.end());
}

}  // namespace lumo::test
