/*
 * Holds a fontconfig configuration as one string constant, which the rasteriser loads from memory
 * into the process's default configuration. Each rule tests the family a pattern asks for and puts
 * a packaged family in its place before the best font is chosen. The same text is hashed into the
 * origin of remembered matches, so any edit here, even to a comment inside the XML, makes the
 * matches recorded earlier be made afresh.
 */
#pragma once
// The fontconfig rules that map the Windows face names the player asks for
// to fonts packaged for this system. Loaded in-process on top of the
// system's own configuration; the program installs nothing.
namespace lumo {

// The XML declaration must be the very first characters, so no line break may follow the opening
// parenthesis. It names no encoding, which XML reads as UTF-8, so this file has to stay UTF-8 for
// the Chinese names to match. Those faces have one rule for the native name and one for the Latin
// name.
inline constexpr const char kFontAliasRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <!-- Latin face of every text. -->
  <match target="pattern">
    <test name="family" compare="eq" ignore-blanks="true"><string>Verdana</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
  <!-- Simplified Chinese, bold strokes (list and lyric text). -->
  <match target="pattern">
    <test name="family" compare="eq"><string>黑体</string></test>
    <edit name="family" mode="assign" binding="strong"><string>WenQuanYi Zen Hei</string></edit>
  </match>
  <match target="pattern">
    <test name="family" compare="eq" ignore-blanks="true"><string>SimHei</string></test>
    <edit name="family" mode="assign" binding="strong"><string>WenQuanYi Zen Hei</string></edit>
  </match>
  <!-- Traditional Chinese, bold strokes. -->
  <match target="pattern">
    <test name="family" compare="eq"><string>微軟正黑體</string></test>
    <edit name="family" mode="assign" binding="strong"><string>WenQuanYi Zen Hei</string></edit>
  </match>
  <match target="pattern">
    <test name="family" compare="eq" ignore-blanks="true"><string>Microsoft JhengHei</string></test>
    <edit name="family" mode="assign" binding="strong"><string>WenQuanYi Zen Hei</string></edit>
  </match>
  <!-- Simplified Chinese, serif (small frame text). -->
  <match target="pattern">
    <test name="family" compare="eq"><string>宋体</string></test>
    <edit name="family" mode="assign" binding="strong"><string>AR PL UMing CN</string></edit>
  </match>
  <match target="pattern">
    <test name="family" compare="eq" ignore-blanks="true"><string>SimSun</string></test>
    <edit name="family" mode="assign" binding="strong"><string>AR PL UMing CN</string></edit>
  </match>
  <!-- Traditional Chinese, serif. -->
  <match target="pattern">
    <test name="family" compare="eq"><string>細明體</string></test>
    <edit name="family" mode="assign" binding="strong"><string>AR PL UMing TW</string></edit>
  </match>
  <match target="pattern">
    <test name="family" compare="eq" ignore-blanks="true"><string>MingLiU</string></test>
    <edit name="family" mode="assign" binding="strong"><string>AR PL UMing TW</string></edit>
  </match>
</fontconfig>
)";

}  // namespace lumo
