#include "services/product_site.h"

#include "services/program_folders.h"

#ifndef RORAZERE_PRODUCT_SITE
#define RORAZERE_PRODUCT_SITE ""
#endif

namespace rz {
namespace {

std::string bundledFolderUrl() {
    return "file://" + DataFolder() + "/web/";
}

}  // namespace

std::string productSiteAddress() {
    return RORAZERE_PRODUCT_SITE;
}

std::string productPageUrl(std::string_view page) {
    std::string site = productSiteAddress();
    if (!site.empty()) {
        if (site.back() != '/')
            site += '/';
        return site + std::string(page);
    }
    // The bundled copy of the crash page is plain HTML; its query is kept so the
    // page can show the codes.
    std::string local(page);
    if (local.rfind("app_crash.asp", 0) == 0)
        local.replace(0, 13, "app_crash.html");
    return bundledFolderUrl() + local;
}

std::string productSiteForMessages() {
    std::string site = productSiteAddress();
    return site.empty() ? bundledFolderUrl() + "help.html" : site;
}

}  // namespace rz
