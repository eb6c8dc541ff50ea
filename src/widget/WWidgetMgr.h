#pragma once

#include <memory>
#include <optional>
#include <string>

#include "util/AppEnvironment.h"
#include "widget/AllConfigParser.h"
#include "widget/WWidget.h"
#include "widget/WidgetFolders.h"
#include "widget/WidgetRegistration.h"
#include "widget/WidgetSQL.h"
#include "widget/WidgetStore.h"

namespace tessera {

// The widget manager: the face the browser and the plug-ins use to find widgets. It
// keeps the main and the space widget's records and the local widget list, and hands the
// work to the pieces that do it:
//  - WidgetFolders: where widgets live, and the folders a launch prepares;
//  - WidgetStore: records read from config.xml and kept in the widget database;
//  - installSpaceWidget: the space widget, unpacked from the bundle's archive;
//  - the installed WidgetRegistration (the platform server client): registrations and
//    start reports.
// It draws nothing. The application delegate owns the application's manager and hands
// it to the controller; nothing reaches it through a global.
class WWidgetMgr {
  public:
    explicit WWidgetMgr(const AppEnvironment& environment = AppEnvironment::current());
    ~WWidgetMgr();
    WWidgetMgr(const WWidgetMgr&) = delete;
    WWidgetMgr& operator=(const WWidgetMgr&) = delete;

    // --- Launch ---------------------------------------------------------------------
    void loadMainWidget();
    void initMainWidget();
    void initSpaceWidget();
    std::shared_ptr<WWidget> mainWidget() const { return wMainWgt; }
    std::shared_ptr<WWidget> spaceWidget() const { return wSpaceWgt; }

    // --- Look-ups -------------------------------------------------------------------
    std::shared_ptr<WWidget> wgtDataByAppId(const std::string& appId);
    std::shared_ptr<WWidget> wgtPluginDataByAppId(const std::string& appId, const WWidget& curWgt);
    std::shared_ptr<WWidget> wgtDataByID(int index) const;
    int widgetNumber();
    void loadAllWidget();

    // --- Changes --------------------------------------------------------------------
    // 0 when the widget's folder was removed, 1 when there was none or removal failed.
    int removeWgtByAppId(const std::string& appId);

    // --- Folders and facts ----------------------------------------------------------
    // The widget's data folder, created when missing; no value for a record that cannot
    // name one (no appId, or no widget folder).
    std::optional<std::string> curWidgetPath(const WWidget& widget) const;
    void createReqFolder();
    void createTmpFolder();
    std::optional<std::string> tesseraID() const;
    bool isHaveTesseraId() const;
    std::optional<std::string> TesseraVersion() const { return tesseraVersion_; }
    std::optional<ConfigDict> wgtParameters(const std::string& path) const;
    std::shared_ptr<WWidget> dictToWgt(const ConfigDict& dictionary) const;

    // --- Platform server ------------------------------------------------------------
    // Forwarded to the installed registration client; without one they only write a
    // console line.
    void setRegistration(std::unique_ptr<WidgetRegistration> registration);
    void tesseraRegist();
    void wgtRegist(WWidget& widget);
    void wgtReport(const std::optional<std::string>& widgetId);
    // The registration digest (registrationDigest with this application's settings).
    std::optional<std::string> md5Str(const std::string& imei, const std::string& tesseraId,
                                      const std::string& appId, const std::string& ver,
                                      const std::string& channelCode) const;

    const WidgetFolders& folders() const { return store_.folders(); }
    const WidgetStore& store() const { return store_; }
    const Settings& settings() const { return settings_; }

    std::shared_ptr<WWidget> wMainWgt;
    std::shared_ptr<WWidget> wSpaceWgt;
    WidgetList wgtArr;

  private:
    WidgetStore store_;
    std::optional<std::string> tesseraVersion_;
    Settings settings_;
    std::unique_ptr<WidgetRegistration> registration_;
};

}  // namespace tessera
