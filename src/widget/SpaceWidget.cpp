/*
 * Makes the space widget available to a main widget: unpacks the space archive into the main
 * widget's data folder when needed, then asks the store for the widget's record.
 */
#include "widget/SpaceWidget.h"

#include <glib.h>

#include "util/Format.h"
#include "util/Log.h"
#include "widget/ZipArchive.h"

namespace tessera {

namespace {

bool fileExists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace

std::shared_ptr<WWidget> installSpaceWidget(const WidgetStore& store, const WWidget& mainWidget) {
    const WidgetFolders& folders = store.folders();
    std::optional<std::string> dataFolder = folders.dataFolder(mainWidget);
    std::optional<std::string> widgetPath = folders.spaceWidgetPath(mainWidget);
    if (!dataFolder || !widgetPath) {
        return nullptr;
    }
    std::string target = format("%@/%@", *dataFolder, "myspace");
    std::string archive = folders.spaceArchive();
    // config.xml marks an unpacked widget, so while it is missing each call tries the archive
    // again.
    if (!fileExists(target + "/config.xml") && fileExists(archive)) {
        Result<UnzipOutcome> outcome = unzipArchive(archive, target, ExistingFiles::Keep);
        if (!outcome) {
            // A failed unpack is only logged; the record is still looked up below.
            consoleLog(outcome.error());
        }
    }
    RecordSource source;
    // Built from spaceWidgetPath, not from target: both must lead to the same folder for the
    // unpacked config.xml to be found.
    source.configPath = folders.inDocuments(format("%@/%@", *widgetPath, "config.xml"));
    source.widgetPath = *widgetPath;
    source.wgtType = F_WWIDGET_SPACEWIDGET;
    source.creation = TableCreation::UseExisting;
    return store.currentRecord(source);
}

}  // namespace tessera
