/*
 * Checks the registry that holds a view's plug-ins by name and passes commands on to them. The
 * object name has to match exactly; the type code of the plug-in found then decides whether the
 * command runs, is dropped, or raises the alert for a function not yet implemented. A view fills
 * its registry while it is being constructed, from the factory installed at that moment, so the
 * factory tests change the factory before they make their view. The same factory sets the order in
 * which plug-ins are cleaned when the document changes.
 */
#include "bridge/EUExManager.h"

#include <gtest/gtest.h>

#include "RecordingPlugin.h"
#include "bridge/PluginFactory.h"
#include "browser/EBrowserView.h"
#include "doubles/ConsoleCapture.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

using testing::PluginLog;

class Registry : public ::testing::Test {
  protected:
    testing::TestPlatform test;
    testing::ConsoleCapture console;
    std::shared_ptr<PluginLog> log = std::make_shared<PluginLog>();
    EBrowserView view{Rect{0, 0, 320, 480},  nullptr, nullptr, nullptr, "root",
                      F_EBRW_VIEW_TYPE_MAIN, nullptr};
    // Taken from the view, so it must be declared after it and is valid only as long as the view
    // is.
    EUExManager& registry = *view.meUExManager;
};

// The two flags are not opposites: type 27 sets neither, so its command disappears without a call
// or an alert.
struct TypeCase {
    int type;
    bool dispatched;
    bool alert;
};

class TypeCodes : public Registry, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeCodes, DecideBetweenDispatchNothingAndTheNotImplementedAlert) {
    const TypeCase& c = GetParam();
    testing::installRecordingPlugin(view, "uexZip", c.type, log);

    registry.doAction({"uexZip", "run", {"1"}});

    EXPECT_EQ(log->calls.size(), c.dispatched ? 1u : 0u) << "type " << c.type;
    // Types that raise no alert end here, including those that were dispatched; the rest of the
    // test would otherwise look for a dialog that does not exist.
    if (!c.alert) {
        EXPECT_EQ(test.dialogs.count(), 0u) << "type " << c.type;
        return;
    }
    ASSERT_EQ(test.dialogs.count(), 1u) << "type " << c.type;
    const auto& alert = test.dialogs.newest()->alert;
    EXPECT_EQ(alert.title, "注意");
    EXPECT_EQ(alert.message, "该功能暂未实现，正在实现中。。。");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"确定"}));
    // The registry keeps the alert up until the user answers it.
    EXPECT_TRUE(test.dialogs.newest()->isOpen());
    EXPECT_TRUE(test.dialogs.answer(0));
}

INSTANTIATE_TEST_SUITE_P(Table, TypeCodes,
                         ::testing::Values(TypeCase{0, true, false}, TypeCase{1, true, false},
                                           TypeCase{2, true, false}, TypeCase{4, true, false},
                                           TypeCase{16, true, false}, TypeCase{18, true, false},
                                           TypeCase{26, true, false}, TypeCase{27, false, false},
                                           TypeCase{3, false, true}, TypeCase{17, false, true},
                                           TypeCase{28, false, true}, TypeCase{99, false, true}));

// "uexzip" differs from the installed name only by case and is not found. "unknownMethod" gets as
// far as the plug-in and is ignored there. None of the three leaves an alert or a console line.
TEST_F(Registry, UnknownObjectNamesAreIgnoredAndMatchedExactly) {
    testing::installRecordingPlugin(view, "uexZip", 14, log);

    registry.doAction({"uexMissing", "run", {}});
    registry.doAction({"uexzip", "run", {}});
    registry.doAction({"uexZip", "unknownMethod", {}});

    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(test.dialogs.count(), 0u);
    EXPECT_TRUE(console.lines().empty());
}

// Type 3 raises the alert. Two commands open two dialogs, answering one leaves 1, and the third
// command brings the number back to 2, so a new alert neither replaces nor closes an earlier one.
TEST_F(Registry, SeveralAlertsStayOpenUntilEachIsAnswered) {
    testing::installRecordingPlugin(view, "uexZip", 3, log);
    registry.doAction({"uexZip", "run", {}});
    registry.doAction({"uexZip", "run", {}});

    EXPECT_EQ(test.dialogs.openCount(), 2u);
    EXPECT_TRUE(test.dialogs.answerAt(0, 0));
    registry.doAction({"uexZip", "run", {}});
    EXPECT_EQ(test.dialogs.openCount(), 2u);
}

TEST_F(Registry, ReplacePluginReturnsThePreviousObject) {
    EUExBase* original = registry.plugin("uexLog");
    // The caller takes over the old object, which therefore stays alive in previous while the next
    // command already goes to the new plug-in.
    auto previous = registry.replacePlugin(
        "uexLog", std::make_unique<testing::RecordingPlugin>(view, "uexLog", 24, log));
    EXPECT_EQ(previous.get(), original);
    registry.doAction({"uexLog", "run", {}});
    EXPECT_EQ(log->calls, (std::vector<std::string>{"uexLog.run()"}));
}

// A factory of recording plug-ins: "uexA", "uexB" and "uexC" in that order, cleaned C then
// A (B keeps its state); "uexGone" is listed but never made.
class RecordingFactory final : public PluginFactory {
  public:
    explicit RecordingFactory(std::shared_ptr<PluginLog> log) : log_(std::move(log)) {}
    const std::vector<std::string_view>& pluginNames() const override { return names_; }
    const std::vector<std::string_view>& cleanOrder() const override { return cleaned_; }
    // The null for "uexGone" is not recorded as a call, so the log lists just the plug-ins really
    // made, in the order they were asked for.
    std::unique_ptr<EUExBase> create(std::string_view name, PageChannel& page) const override {
        if (name == "uexGone") {
            return nullptr;
        }
        log_->calls.push_back("create " + std::string(name));
        return std::make_unique<testing::RecordingPlugin>(page, std::string(name), 0, log_);
    }

  private:
    std::shared_ptr<PluginLog> log_;
    // The views point at string literals, which live as long as the program, so they cannot
    // dangle.
    std::vector<std::string_view> names_{"uexA", "uexGone", "uexB", "uexC"};
    std::vector<std::string_view> cleaned_{"uexC", "uexGone", "uexA"};
};

TEST(RegistryFactory, MakesThePluginsOfTheInstalledFactoryAndCleansInItsOrder) {
    testing::TestPlatform test;
    auto log = std::make_shared<PluginLog>();
    RecordingFactory factory(log);
    // Must come before the view, whose constructor asks for the plug-ins. It is also declared
    // after the factory, so the factory is uninstalled before it is destroyed.
    ScopedPluginFactory installed(factory);
    EBrowserView view{Rect{}, nullptr, nullptr, nullptr, "root", F_EBRW_VIEW_TYPE_MAIN, nullptr};
    EUExManager& registry = *view.meUExManager;

    // Four names are listed but three plug-ins exist: a name whose create returns null gets no
    // entry in the registry.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"create uexA", "create uexB", "create uexC"}));
    EXPECT_EQ(registry.uexObjDict.size(), 3u);
    EXPECT_EQ(registry.plugin("uexGone"), nullptr);
    ASSERT_NE(registry.plugin("uexB"), nullptr);
    EXPECT_EQ(&registry.plugin("uexB")->page(), &view);
    EXPECT_EQ(registry.eBrwView, &view);

    // "uexGone" is in the clean order too and has to be skipped, as there is no object for it.
    // "uexB" is not in that order, so it is not cleaned.
    registry.notifyDocChange();
    EXPECT_EQ(log->cleaned, (std::vector<std::string>{"uexC", "uexA"}));
}

TEST(RegistryFactory, WithoutAnInstalledFactoryTheRegistryIsEmpty) {
    testing::TestPlatform test;
    const PluginFactory* previous = installedPluginFactory();
    // No factory is installed only while the view is constructed. Putting the previous one back
    // straight afterwards keeps other tests unaffected and does not fill this registry later.
    installPluginFactory(nullptr);
    EBrowserView view{Rect{}, nullptr, nullptr, nullptr, "root", F_EBRW_VIEW_TYPE_MAIN, nullptr};
    installPluginFactory(previous);

    EXPECT_TRUE(view.meUExManager->uexObjDict.empty());
    // With an empty registry both calls must simply do nothing, and the page must receive no
    // statement.
    view.meUExManager->doAction({"uexLog", "sendLog", {"x"}});
    view.meUExManager->notifyDocChange();
    EXPECT_TRUE(test.webContents.last()->statements().empty());
}

}  // namespace
}  // namespace tessera
