#pragma once
// Measures of the inventory strip shared by its operations.
namespace kh::strip {

inline constexpr double kParkedX = -500;      // icons not in the inventory, the idle fly icon
inline constexpr double kFlyingIconX = -100;  // the new item's own icon while its picture flies
inline constexpr double kPageHeight = 390;    // one page of the strip
inline constexpr double kLastPageOffset = -1560;  // offset of `content` on the fifth page
inline constexpr double kFlyTargetX = 45, kFlyTargetY = 84;  // landing point, on the top-level clip
inline constexpr double kFlySeconds = 0.4;
inline constexpr double kBackToFirstPageSeconds = 0.1;
inline constexpr double kPageSeconds = 0.5;

}  // namespace kh::strip
