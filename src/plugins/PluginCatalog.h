#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "bridge/PluginFactory.h"

namespace tessera {

// The 25 plug-in objects pages can call, by script name, in the order a registry creates
// them. The application installs it as the registries' factory before it builds any view
// (installPluginFactory(&PluginCatalog::instance())); unit tests do the same through
// testing::TestPlatform.
//
// The window and widget plug-ins act on the browser view itself: the catalog makes them
// only for pages that are browser views (every page in the application is one).
class PluginCatalog final : public PluginFactory {
  public:
    static const PluginCatalog& instance();

    const std::vector<std::string_view>& pluginNames() const override;
    // Creation order, but uexCall before uexAudio, and without uexWidget: it keeps its
    // state across pages.
    const std::vector<std::string_view>& cleanOrder() const override;
    std::unique_ptr<EUExBase> create(std::string_view name, PageChannel& page) const override;

  private:
    PluginCatalog() = default;
};

}  // namespace tessera
