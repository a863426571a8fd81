// Template texts are tagged with their code page; the window system keeps
// texts as UTF-8 bytes, so texts of code page 850 are converted when a
// template is loaded. Code page 1208 is UTF-8 itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform::dialogs {

inline constexpr USHORT kCodePage850 = 850;
inline constexpr USHORT kCodePageUtf8 = 1208;

bool IsKnownCodePage(USHORT codePage);

// The text in UTF-8; nullopt for a code page not known.
std::optional<std::string> ToUtf8(USHORT codePage, std::string_view text);

}  // namespace platform::dialogs
