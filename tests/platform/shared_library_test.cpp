// Libraries opened at run time: found functions, and clear refusals for a
// missing library or function.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lumo {
namespace {

TEST(SharedLibraryTest, FindsFunctionsAndNamesWhatIsMissing) {
  SharedLibrary libc("libc.so.6");
  ASSERT_TRUE(libc.ok()) << libc.error();
  size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(libc.Load("strlen", &length));
  EXPECT_EQ(length("four"), 4u);
  void (*none)() = nullptr;
  EXPECT_FALSE(libc.Load("no_such_function_here", &none));
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(libc.error().find("no_such_function_here"), std::string::npos) << libc.error();

  SharedLibrary missing("libno-such-library.so.9");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("libno-such-library.so.9"), std::string::npos) << missing.error();
  EXPECT_FALSE(missing.Load("strlen", &length));
}

}  // namespace
}  // namespace lumo
