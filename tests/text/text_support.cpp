/*
 * Wraps ConvertCodePage for test strings: a failed conversion makes Encode record a test failure
 * and carry on, while Decode just returns an empty string.
 */
#include "text_support.h"

#include <gtest/gtest.h>

namespace lumo::test {

std::string Encode(const std::string& utf8, int codePage) {
  std::string out;
  EXPECT_TRUE(ConvertCodePage(kCodePageUtf8, codePage, utf8, &out)) << utf8;
  return out;
}

std::string Decode(const std::string& bytes, int codePage) {
  std::string out;
  return ConvertCodePage(codePage, kCodePageUtf8, bytes, &out) ? out : std::string();
}

}  // namespace lumo::test
