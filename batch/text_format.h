#pragma once
// printf-style filling of the program's message texts, which quote their
// placeholders ("%s", "%d") exactly as the user-visible text is written.

#include <string>

namespace rz {

[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

}  // namespace rz
