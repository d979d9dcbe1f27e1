#pragma once

// Settings files written on Windows name faces such as "宋体" or "楷体_GB2312", which no Linux
// machine has. Maps them, once at start-up, to the CJK fonts the install step brings, each list
// ending in WenQuanYi Micro Hei so a missing Arphic font still leaves readable Chinese.
// Call after the QApplication exists and before any widget is created.
void RegisterFontSubstitutions();

// The face every unknown Windows name falls back to.
inline constexpr const char* kFallbackFace = "WenQuanYi Micro Hei";
