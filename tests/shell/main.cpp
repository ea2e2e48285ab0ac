// The window tests run on a desktop of their own (virtual_desktop.h) with
// one QApplication; listing the tests needs neither.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "virtual_desktop.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  lumo::test::VirtualDesktop desktop;
  if (!desktop.error().empty()) {
    std::fprintf(stderr, "window tests: %s\n", desktop.error().c_str());
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
