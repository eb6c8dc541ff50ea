#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/PluginFactory.h"
#include "platform/Platform.h"

namespace tessera {

class MethodTable;

// One plug-in object pages can call, as the catalog lists it: everything the bridge, the
// registries, the bridge script and the start-up check need to know about it.
struct PluginRow {
    using Make = std::unique_ptr<EUExBase> (*)(PageChannel&);

    // The script object's name.
    std::string_view name;
    // The registry's dispatch test (bridge/EUExManager.h: dispatchForType).
    int typeCode;
    // The plug-in's place when a registry cleans its plug-ins at each page start, from 1;
    // kKeptAcrossPages for a plug-in whose state outlives pages.
    int cleanRank;
    // Makes the plug-in for a page; null when the page is not one it serves.
    Make create;
    // Its methods, shared by every instance.
    const MethodTable* methods;
    // What it needs from platform().
    ServiceSet services;
};

inline constexpr int kKeptAcrossPages = 0;

// The 25 plug-in objects pages can call, one row each, in the order a registry creates
// them. The application installs it as the registries' factory before it builds any view
// (installPluginFactory(&PluginCatalog::instance())); unit tests do the same through
// testing::TestPlatform. The page side of the bridge script is generated from the same
// rows at build time (pageObjects), so pages see exactly these objects and methods.
//
// The window and widget plug-ins act on the browser view itself, and so do uexControl
// and uexImageBrowser, whose tablet screens point at it: the catalog makes them only for
// pages that are browser views (every page in the application is one).
class PluginCatalog final : public PluginFactory {
  public:
    static const PluginCatalog& instance();

    std::span<const PluginRow> rows() const;

    const std::vector<std::string_view>& pluginNames() const override;
    const std::vector<std::string_view>& cleanOrder() const override;
    std::unique_ptr<EUExBase> create(std::string_view name, PageChannel& page) const override;

    // One line naming the first plug-in whose services `services` lacks and the service,
    // or no value when every plug-in has what it needs.
    std::optional<std::string> missingServices(const Platform& services) const;

    // The script that defines every object and method on the page, one line each:
    // define('uexZip', ['zip', 'unzip']);
    std::string pageObjects() const;

  private:
    PluginCatalog() = default;
};

}  // namespace tessera
