#pragma once

// The design space every scene is laid out in (origin at the bottom left, stretched to the
// window) and the drawing order of what scenes put over their own elements.
namespace gridora::screen {

inline constexpr float kDesignWidth = 480.0F;
inline constexpr float kDesignHeight = 800.0F;
inline constexpr float kCentreX = kDesignWidth / 2;
inline constexpr float kCentreY = kDesignHeight / 2;

// Z orders of a scene's layers over its elements, lowest first.
inline constexpr int kEffectZ = 500;  // start, closing and result effects
inline constexpr int kNoticeZ = 600;  // short notices that come and go
inline constexpr int kPauseZ = 900;   // the pause overlay
inline constexpr int kPopupZ = 1000;  // questions and notices that wait for an answer
// A popup's z order inside an overlay, above the overlay's own buttons.
inline constexpr int kOverlayPopupZ = 100;

}  // namespace gridora::screen
