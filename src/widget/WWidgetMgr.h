#pragma once

#include <memory>
#include <optional>
#include <string>

#include "util/AppEnvironment.h"
#include "widget/AllConfigParser.h"
#include "widget/WWidget.h"
#include "widget/WidgetRegistration.h"
#include "widget/WidgetSQL.h"

namespace tessera {

// Whether storing a record may create the widget table first.
enum class TableCreation { CreateIfMissing, UseExisting };

// Knows where widgets live and hands out their records: prepares the storage folders,
// unpacks the space widget, reads config.xml files into records, keeps them in the
// widget database (reusing a stored record while the widget's version is unchanged),
// builds the local widget list and removes widgets. It draws nothing.
//
// The application creates one manager at launch with the role Application; that
// manager registers itself so that code without a path to the controller (path
// resolution before any window exists) can reach the main widget through
// applicationManager(). Other code creates short-lived Helper managers for the stateless
// operations.
class WWidgetMgr {
  public:
    enum class Role { Helper, Application };

    explicit WWidgetMgr(const AppEnvironment& environment = AppEnvironment::current(),
                        Role role = Role::Helper);
    ~WWidgetMgr();
    WWidgetMgr(const WWidgetMgr&) = delete;
    WWidgetMgr& operator=(const WWidgetMgr&) = delete;

    // The manager the application created at launch, or null.
    static WWidgetMgr* applicationManager();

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
    void writeWgtToDB(WWidget& widget, TableCreation creation);

    // --- Folders and facts ----------------------------------------------------------
    // The widget's data folder, created when missing; no value for a record that cannot
    // name one (no appId, or no widget folder).
    std::optional<std::string> curWidgetPath(const WWidget& widget);
    void createReqFolder();
    void createTmpFolder();
    std::optional<std::string> tesseraID();
    bool isHaveTesseraId();
    std::optional<std::string> TesseraVersion() const { return tesseraVersion_; }
    std::optional<ConfigDict> wgtParameters(const std::string& path) const;
    std::shared_ptr<WWidget> dictToWgt(const ConfigDict& dictionary) const;
    // Completes a record's paths with this manager's folders.
    void completePaths(WWidget& widget) const;

    // --- Platform server ------------------------------------------------------------
    // Forwarded to the installed registration client; without one they only write a
    // console line.
    void setRegistration(std::unique_ptr<WidgetRegistration> registration);
    void tesseraRegist();
    void wgtRegist(WWidget& widget);
    void wgtReport(const std::optional<std::string>& widgetId);
    // The registration digest: MD5 over the device identifier, the installation id, the
    // appId, the version and the channel code, each after its digest text from the
    // settings, as 32 upper-case hexadecimal digits. No value when the digest texts are
    // not configured.
    std::optional<std::string> md5Str(const std::string& imei, const std::string& tesseraId,
                                      const std::string& appId, const std::string& ver,
                                      const std::string& channelCode) const;

    const std::string& documentsPath() const { return documentsPath_; }
    const std::string& resourcesPath() const { return resourcesPath_; }
    const std::string& homePath() const { return homePath_; }
    const Settings& settings() const { return settings_; }

    std::shared_ptr<WWidget> wMainWgt;
    std::shared_ptr<WWidget> wSpaceWgt;
    WidgetList wgtArr;

  private:
    std::unique_ptr<WidgetSQL> openDatabase() const;
    // Adds "tesseraId" (when one is stored), "widgetPath" and "wgtType", then builds.
    std::shared_ptr<WWidget> buildRecord(ConfigDict dictionary, const std::string& widgetPath,
                                         int wgtType);
    std::optional<std::string> mainDataFolder() const;

    Role role_;
    std::string resourcesPath_;
    std::string documentsPath_;
    std::string homePath_;
    std::optional<std::string> tesseraVersion_;
    Settings settings_;
    std::unique_ptr<WidgetRegistration> registration_;
};

}  // namespace tessera
