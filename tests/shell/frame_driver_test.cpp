// The frame loop answers the hand while a song sets its frames far apart:
// an event brings a frame set for later forward, and a button or a key is
// answered in the very next turn of the event loop.
#include "shell/frame_driver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace lumo {
namespace {

// A driver whose frames all want a next one a minute later, as a playing
// song's frames do when nothing on the face moves for a while.
struct SlowFrames {
  FrameDriver driver{[this] { ++frames; }, [] { return true; }, [] { return 60000; }};
  int frames = 0;

  // The first frame has run and the next one is set a minute ahead.
  bool Started() {
    driver.Wake();
    return QTest::qWaitFor([this] { return frames == 1; }, 20000);
  }
};

TEST(FrameDriverTest, AWakeBringsAFrameSetForLaterForward) {
  SlowFrames s;
  ASSERT_TRUE(s.Started());
  s.driver.Wake();
  EXPECT_TRUE(QTest::qWaitFor([&] { return s.frames == 2; }, 20000));
  s.driver.Stop();
}

TEST(FrameDriverTest, AButtonOrKeyIsAnsweredInTheNextTurnOfTheLoop) {
  SlowFrames s;
  ASSERT_TRUE(s.Started());
  s.driver.Act();
  QCoreApplication::processEvents();
  EXPECT_EQ(s.frames, 2);
  s.driver.Stop();
  s.driver.Act();  // stopped: no more frames
  QCoreApplication::processEvents();
  EXPECT_EQ(s.frames, 2);
}

}  // namespace
}  // namespace lumo
