// Dragging the window by its body follows the pointer from the press to
// the release, however fast the hand: one xdotool run that presses, moves
// 200 px in 10 steps and releases before the frame has seen the press, and
// the same steps one xdotool run at a time, without a window manager (the
// window follows the pointer itself; tests/desktop drags it under one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "window_fixture.h"

namespace lumo {
namespace {

struct DragCase {
  const char* name;
  int dx;       // the way, in 10 equal steps
  bool oneRun;  // all in one xdotool run
};

const DragCase kDrags[] = {
    {"fast to the right", 200, true},
    {"step by step to the left", -200, false},
};

class WindowDragTest : public WindowTest {
 protected:
  void Drag(const DragCase& c) {
    SCOPED_TRACE(c.name);
    const QPoint before = shell_.window()->pos();
    MoveTo({8, 60});  // the window's face, outside every control
    const std::vector<std::string> step = {"mousemove_relative", "--", std::to_string(c.dx / 10),
                                           "0"};
    std::vector<std::string> all = {"mousedown", "1"};
    for (int i = 0; i < 10; ++i) all.insert(all.end(), step.begin(), step.end());
    all.insert(all.end(), {"mouseup", "1"});
    if (c.oneRun) {
      Xdo(all);
    } else {
      Xdo({"mousedown", "1"});
      for (int i = 0; i < 10; ++i) Xdo(step);
      Xdo({"mouseup", "1"});
    }
    const QPoint after = before + QPoint(c.dx, 0);
    EXPECT_TRUE(WaitFor([&] { return shell_.window()->pos() == after; }))
        << shell_.window()->pos().x() << "," << shell_.window()->pos().y() << " instead of "
        << after.x() << "," << after.y();
  }
};

TEST_F(WindowDragTest, FollowsThePointerWithoutAWindowManager) {
  Start();
  for (const DragCase& c : kDrags) Drag(c);
}

}  // namespace
}  // namespace lumo
