// The keyboard's lock indicators (Caps Lock, Num Lock, Scroll Lock) for the status bar panes:
// read from the X keyboard's LED state where the display is an X server; unknown elsewhere.
#pragma once

#include <optional>

using UINT = unsigned int;

// The status bar indicator ids of the lock keys.
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;

enum class KeyIndicator { CapsLock, NumLock, ScrollLock };

// Whether the indicator is lit; nothing when the display reports no LED state (offscreen,
// Wayland) or the keyboard has no such indicator.
std::optional<bool> KeyboardIndicatorState(KeyIndicator indicator);
