#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace tessera {

class EUExBase;
class PageChannel;

// Makes the plug-ins of a page's registry. The plug-ins live above the bridge, so the
// registry cannot name them: it asks the installed factory. The application installs the
// catalog of the 25 plug-ins (plugins/PluginCatalog) before it builds any view; unit tests
// install the same catalog (testing::TestPlatform) or one of their own.
class PluginFactory {
  public:
    virtual ~PluginFactory() = default;

    // The script names, in the order a registry creates the plug-ins.
    virtual const std::vector<std::string_view>& pluginNames() const = 0;
    // The script names in the order a registry cleans its plug-ins at each page start; a
    // plug-in left out keeps its state across pages.
    virtual const std::vector<std::string_view>& cleanOrder() const = 0;
    // The plug-in of a script name for a page; null when this factory makes none for it.
    virtual std::unique_ptr<EUExBase> create(std::string_view name, PageChannel& page) const = 0;
};

// The installed factory, or null: a registry made without one holds no plug-ins.
const PluginFactory* installedPluginFactory();
// Installs the factory (non-owning; null removes it). Main thread only, before views are
// made; registries made earlier keep what they have.
void installPluginFactory(const PluginFactory* factory);

// Installs a factory for the lifetime of the object and restores the previous one.
class ScopedPluginFactory {
  public:
    explicit ScopedPluginFactory(const PluginFactory& factory)
        : previous_(installedPluginFactory()) {
        installPluginFactory(&factory);
    }
    ~ScopedPluginFactory() { installPluginFactory(previous_); }
    ScopedPluginFactory(const ScopedPluginFactory&) = delete;
    ScopedPluginFactory& operator=(const ScopedPluginFactory&) = delete;

  private:
    const PluginFactory* previous_;
};

}  // namespace tessera
