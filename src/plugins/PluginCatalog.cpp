/*
 * Ties the script names of plug-ins to the functions that build them. One table, kPlugins, feeds
 * both the name list and create, so a listed name can also be looked up. The clean order is a
 * separate list kept by hand. Which argument a plug-in is built from is settled by its
 * constructors at compile time; for one that needs the browser view, the page's type is tested at
 * run time as well.
 */
#include "plugins/PluginCatalog.h"

#include <concepts>

#include "bridge/EUExBase.h"
#include "browser/EBrowserView.h"
#include "plugins/data/EUExDownloaderMgr.h"
#include "plugins/data/EUExFileMgr.h"
#include "plugins/data/EUExLog.h"
#include "plugins/data/EUExSocketMgr.h"
#include "plugins/data/EUExUploaderMgr.h"
#include "plugins/data/EUExXmlHttpMgr.h"
#include "plugins/data/EUExZip.h"
#include "plugins/device/EUEXContact.h"
#include "plugins/device/EUExAudio.h"
#include "plugins/device/EUExCall.h"
#include "plugins/device/EUExCamera.h"
#include "plugins/device/EUExControl.h"
#include "plugins/device/EUExDevice.h"
#include "plugins/device/EUExEMail.h"
#include "plugins/device/EUExImageBrowser.h"
#include "plugins/device/EUExLocation.h"
#include "plugins/device/EUExPay.h"
#include "plugins/device/EUExSMS.h"
#include "plugins/device/EUExScanner.h"
#include "plugins/device/EUExSensor.h"
#include "plugins/device/EUExVideo.h"
#include "plugins/im/EUExJabber.h"
#include "plugins/widget/EUExTessera.h"
#include "plugins/widget/EUExWidget.h"
#include "plugins/window/EUExWindow.h"

namespace tessera {

namespace {

using MakePlugin = std::unique_ptr<EUExBase> (*)(PageChannel&);

// Plug-ins made for any page take the page channel; those that act on the browser view
// take the view, and are made only when the page is one.
template <typename Plugin>
std::unique_ptr<EUExBase> makePlugin(PageChannel& page) {
    // This has to be "if constexpr": the branch not taken is discarded, so a plug-in without a
    // PageChannel constructor still compiles. A plug-in that could take either argument gets the
    // page channel.
    if constexpr (std::constructible_from<Plugin, PageChannel&>) {
        return std::make_unique<Plugin>(page);
    } else {
        auto* view = dynamic_cast<EBrowserView*>(&page);
        return view ? std::make_unique<Plugin>(*view) : nullptr;
    }
}

// The name views a string literal, so copies of it stay valid for the whole run. All makePlugin
// instances share one signature, which lets a plain function pointer hold any of them.
struct PluginRow {
    std::string_view name;
    MakePlugin create;
};

// The catalog in the order registries create the plug-ins.
const PluginRow kPlugins[] = {
    {"uexAudio", makePlugin<EUExAudio>},
    {"uexCall", makePlugin<EUExCall>},
    {"uexDevice", makePlugin<EUExDevice>},
    {"uexEmail", makePlugin<EUExEMail>},
    {"uexContact", makePlugin<EUEXContact>},
    {"uexFileMgr", makePlugin<EUExFileMgr>},
    {"uexSensor", makePlugin<EUExSensor>},
    {"uexSocketMgr", makePlugin<EUExSocketMgr>},
    {"uexVideo", makePlugin<EUExVideo>},
    {"uexCamera", makePlugin<EUExCamera>},
    {"uexSMS", makePlugin<EUExSMS>},
    {"uexLocation", makePlugin<EUExLocation>},
    {"uexJabber", makePlugin<EUExJabber>},
    {"uexUploaderMgr", makePlugin<EUExUploaderMgr>},
    {"uexTessera", makePlugin<EUExTessera>},
    {"uexWindow", makePlugin<EUExWindow>},
    {"uexWidget", makePlugin<EUExWidget>},
    {"uexScanner", makePlugin<EUExScanner>},
    {"uexXmlHttpMgr", makePlugin<EUExXmlHttpMgr>},
    {"uexZip", makePlugin<EUExZip>},
    {"uexPay", makePlugin<EUExPay>},
    {"uexDownloaderMgr", makePlugin<EUExDownloaderMgr>},
    {"uexLog", makePlugin<EUExLog>},
    {"uexControl", makePlugin<EUExControl>},
    {"uexImageBrowser", makePlugin<EUExImageBrowser>},
};

}  // namespace

const PluginCatalog& PluginCatalog::instance() {
    static const PluginCatalog catalog;
    return catalog;
}

const std::vector<std::string_view>& PluginCatalog::pluginNames() const {
    // Built from the table on the first call and then kept, so the returned reference stays valid.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const PluginRow& row : kPlugins) {
            list.push_back(row.name);
        }
        return list;
    }();
    return names;
}

const std::vector<std::string_view>& PluginCatalog::cleanOrder() const {
    // A row added to kPlugins does not appear here by itself; its place in this order must be
    // chosen separately.
    static const std::vector<std::string_view> order = {
        "uexCall",          "uexAudio",    "uexDevice",     "uexEmail",        "uexContact",
        "uexFileMgr",       "uexSensor",   "uexSocketMgr",  "uexVideo",        "uexCamera",
        "uexSMS",           "uexLocation", "uexJabber",     "uexUploaderMgr",  "uexTessera",
        "uexWindow",        "uexScanner",  "uexXmlHttpMgr", "uexZip",          "uexPay",
        "uexDownloaderMgr", "uexLog",      "uexControl",    "uexImageBrowser",
    };
    return order;
}

// Null has two causes: the name is not in the table, or the plug-in needs a browser view and the
// page is not one. Otherwise each call makes a new object, which the caller owns.
std::unique_ptr<EUExBase> PluginCatalog::create(std::string_view name, PageChannel& page) const {
    for (const PluginRow& row : kPlugins) {
        // The match is exact and case-sensitive, and the script name may be spelled unlike the
        // class: "uexEmail" finds the row for EUExEMail, while "uexEMail" finds nothing.
        if (row.name == name) {
            return row.create(page);
        }
    }
    return nullptr;
}

}  // namespace tessera
