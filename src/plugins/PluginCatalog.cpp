#include "plugins/PluginCatalog.h"

#include <algorithm>
#include <concepts>

#include "bridge/EUExBase.h"
#include "bridge/EUExManager.h"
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

template <typename Plugin>
constexpr PluginRow row(std::string_view name, int typeCode, int cleanRank) {
    return PluginRow{
        name, typeCode, cleanRank, makePlugin<Plugin>, &Plugin::kMethods, Plugin::kServices};
}

// Script name, type code, clean rank. The rows are in the order registries create the
// plug-ins; uexCall is cleaned before uexAudio, and uexWidget keeps its state.
constexpr PluginRow kPlugins[] = {
    row<EUExAudio>("uexAudio", 0, 2),
    row<EUExCall>("uexCall", 1, 1),
    row<EUExDevice>("uexDevice", 6, 3),
    row<EUExEMail>("uexEmail", 7, 4),
    row<EUEXContact>("uexContact", 11, 5),
    row<EUExFileMgr>("uexFileMgr", 9, 6),
    row<EUExSensor>("uexSensor", 1, 7),
    row<EUExSocketMgr>("uexSocketMgr", 15, 8),
    row<EUExVideo>("uexVideo", 5, 9),
    row<EUExCamera>("uexCamera", 4, 10),
    row<EUExSMS>("uexSMS", 2, 11),
    row<EUExLocation>("uexLocation", 8, 12),
    row<EUExJabber>("uexJabber", 18, 13),
    row<EUExUploaderMgr>("uexUploaderMgr", 20, 14),
    row<EUExTessera>("uexTessera", 16, 15),
    row<EUExWindow>("uexWindow", 13, 16),
    row<EUExWidget>("uexWidget", 23, kKeptAcrossPages),
    row<EUExScanner>("uexScanner", 10, 17),
    row<EUExXmlHttpMgr>("uexXmlHttpMgr", 21, 18),
    row<EUExZip>("uexZip", 14, 19),
    row<EUExPay>("uexPay", 19, 20),
    row<EUExDownloaderMgr>("uexDownloaderMgr", 22, 21),
    row<EUExLog>("uexLog", 24, 22),
    row<EUExControl>("uexControl", 25, 23),
    row<EUExImageBrowser>("uexImageBrowser", 26, 24),
};

// What the rows must agree on, checked by the compiler: a name is used once, a type code
// reaches its plug-in, and the cleaned plug-ins have the ranks 1, 2, ... once each.
constexpr bool rowsAgree() {
    const size_t count = std::size(kPlugins);
    size_t cleaned = 0;
    for (size_t i = 0; i < count; ++i) {
        if (dispatchForType(kPlugins[i].typeCode) != TypeDispatch::ToPlugin) {
            return false;
        }
        for (size_t j = i + 1; j < count; ++j) {
            if (kPlugins[i].name == kPlugins[j].name) {
                return false;
            }
        }
        if (kPlugins[i].cleanRank != kKeptAcrossPages) {
            ++cleaned;
        }
    }
    for (size_t rank = 1; rank <= cleaned; ++rank) {
        size_t holders = 0;
        for (const PluginRow& plugin : kPlugins) {
            holders += plugin.cleanRank == static_cast<int>(rank) ? 1 : 0;
        }
        if (holders != 1) {
            return false;
        }
    }
    return true;
}
static_assert(rowsAgree(),
              "each plug-in has its own name, a dispatched type code and a clean rank");

const PluginRow* findRow(std::string_view name) {
    for (const PluginRow& plugin : kPlugins) {
        if (plugin.name == name) {
            return &plugin;
        }
    }
    return nullptr;
}

}  // namespace

const PluginCatalog& PluginCatalog::instance() {
    static const PluginCatalog catalog;
    return catalog;
}

std::span<const PluginRow> PluginCatalog::rows() const {
    return kPlugins;
}

const std::vector<std::string_view>& PluginCatalog::pluginNames() const {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const PluginRow& plugin : kPlugins) {
            list.push_back(plugin.name);
        }
        return list;
    }();
    return names;
}

const std::vector<std::string_view>& PluginCatalog::cleanOrder() const {
    static const std::vector<std::string_view> order = [] {
        std::vector<const PluginRow*> cleaned;
        for (const PluginRow& plugin : kPlugins) {
            if (plugin.cleanRank != kKeptAcrossPages) {
                cleaned.push_back(&plugin);
            }
        }
        std::ranges::sort(cleaned, {}, &PluginRow::cleanRank);
        std::vector<std::string_view> names;
        for (const PluginRow* plugin : cleaned) {
            names.push_back(plugin->name);
        }
        return names;
    }();
    return order;
}

std::unique_ptr<EUExBase> PluginCatalog::create(std::string_view name, PageChannel& page) const {
    const PluginRow* plugin = findRow(name);
    if (!plugin) {
        return nullptr;
    }
    std::unique_ptr<EUExBase> made = plugin->create(page);
    if (made) {
        made->mType = plugin->typeCode;
    }
    return made;
}

std::optional<std::string> PluginCatalog::missingServices(const Platform& services) const {
    for (const PluginRow& plugin : kPlugins) {
        if (std::optional<std::string_view> missing = missingService(services, plugin.services)) {
            return std::string(plugin.name) + " needs the " + std::string(*missing) +
                   ", which this platform does not provide";
        }
    }
    return std::nullopt;
}

std::string PluginCatalog::pageObjects() const {
    std::string script;
    for (const PluginRow& plugin : kPlugins) {
        script += "define('" + std::string(plugin.name) + "', [";
        const char* separator = "";
        for (const PluginMethod& method : plugin.methods->rows()) {
            script += separator;
            script += "'" + std::string(method.name) + "'";
            separator = ", ";
        }
        script += "]);\n";
    }
    return script;
}

}  // namespace tessera
