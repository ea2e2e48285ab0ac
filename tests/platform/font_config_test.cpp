// The glyph rasteriser works in the process's default fontconfig
// configuration, the one the toolkit uses: the system's rules and font
// lists are read once, and its face names mean the same to both.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/glyph_rasterizer.h"

namespace lumo {
namespace {

TEST(FontConfigTest, TheRasteriserSharesTheDefaultConfiguration) {
  auto font = OpenRasterFont("Verdana", 12, 0);
  ASSERT_NE(font, nullptr);
  // The player's alias is in the default configuration.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Verdana"));
  ASSERT_NE(pattern, nullptr);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcChar8* family = nullptr;
  ASSERT_EQ(FcPatternGetString(pattern, FC_FAMILY, 0, &family), FcResultMatch);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(family)), "DejaVu Sans");
  FcPatternDestroy(pattern);
  EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
}

}  // namespace
}  // namespace lumo
