#pragma once
// The product web site. Its address is one configuration value (the CMake cache
// variable RORAZERE_PRODUCT_SITE); by default it is empty and every page resolves
// to the copy bundled with the program, so each link opens something real
// without a network.

#include <string>
#include <string_view>

namespace rz {

inline constexpr const char* kProductTitle = "Vendaro图片批量处理工具";
inline constexpr double kProductVersion = 13.0;

// "" when no site is configured.
std::string productSiteAddress();

// Address of one page of the site ("help.html", "unzip.html",
// "app_crash.asp?v=...").
std::string productPageUrl(std::string_view page);

// The site's address as it is named in messages ("请进入官方网站 %s ...").
std::string productSiteForMessages();

}  // namespace rz
