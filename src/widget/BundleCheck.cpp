/*
 * Checks widget source folders and packed bundles and words what is wrong with them for the user.
 * The checks of source folders collect a list of problems, empty when none is found, while the
 * checks of a packed bundle stop at the first one and return no value when there is none. Both
 * kinds read config.xml through readConfig and judge the start page with startPageProblem. The
 * bridge script is checked in two steps: first its form, which needs no passphrase, then whether
 * it deciphers with given settings.
 */
#include "widget/BundleCheck.h"

#include <glib.h>

#include <algorithm>

#include "util/BUtility.h"
#include "util/GLibPtr.h"
#include "util/InfoList.h"
#include "util/TextCoding.h"
#include "widget/BridgeScriptCipher.h"
#include "widget/ConfigReading.h"
#include "widget/ReqData.h"

namespace tessera {

namespace {

bool isFolder(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

bool isRegularFile(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

// Gives the text at dictionary[key][inner], or no value when either level is missing or of another
// type. An empty text is returned as it is, so callers test for that themselves.
std::optional<std::string> nestedText(const ConfigDict& dictionary, const char* key,
                                      const char* inner) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->is_object()) {
        return std::nullopt;
    }
    auto value = it->find(inner);
    if (value == it->end() || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

// A start page names a file of the widget up to its query or fragment, which belong to
// the page. The runtime turns the name into a URL as it stands, so escapes in it ("%20")
// name the unescaped file.
bool startPageFileExists(const std::string& widgetFolder, const std::string& src) {
    std::string name = src == "#" ? std::string("index.html") : src;
    // "main%20page.html?tab=2#top" becomes "main%20page.html". Without a query or fragment
    // find_first_of gives npos and the whole name stays. A src such as "#top" leaves nothing and
    // names no file.
    name = name.substr(0, name.find_first_of("?#"));
    if (name.empty()) {
        return false;
    }
    // The literal name is tried first, so a file that really has "%20" in its name is found before
    // any unescaping.
    if (isRegularFile(widgetFolder + "/" + name)) {
        return true;
    }
    if (name.find('%') == std::string::npos) {
        return false;
    }
    // g_uri_unescape_string returns null for a malformed escape or for "%00", so the pointer is
    // tested before use.
    GUniqueString unescaped(g_uri_unescape_string(name.c_str(), nullptr));
    return unescaped && isRegularFile(widgetFolder + "/" + unescaped.get());
}

// The problem of a widget's start page as config.xml gives it, or nothing.
std::optional<std::string> startPageProblem(const std::string& widgetFolder,
                                            const ConfigDict& dictionary) {
    std::optional<std::string> src = nestedText(dictionary, "content", "src");
    if (!src || src->empty()) {
        return std::string("names no start page (<content src=\"index.html\"/>)");
    }
    // A web address is accepted without looking for a file. The text returned below is only the
    // end of a sentence; callers put the path of config.xml in front.
    if (isWebAddress(src) || startPageFileExists(widgetFolder, *src)) {
        return std::nullopt;
    }
    return "names the start page \"" + *src + "\", which is not in " + widgetFolder;
}

// Either problem or reading is set, so problem must be tested before reading is dereferenced. XML
// that is not well-formed does not count as a problem here: it is found in the reading's own
// fault.
struct ConfigFile {
    std::string path;
    std::optional<ConfigReading> reading;
    std::optional<std::string> problem;
};

ConfigFile readConfig(const std::string& widgetFolder) {
    ConfigFile config;
    config.path = widgetFolder + "/config.xml";
    // Tested apart from the reading so that a missing file and an unreadable one get different
    // messages.
    if (!g_file_test(config.path.c_str(), G_FILE_TEST_EXISTS)) {
        config.problem = "does not exist";
        return config;
    }
    std::optional<std::string> bytes = readWholeFile(config.path);
    if (!bytes) {
        config.problem = "cannot be read";
        return config;
    }
    config.reading = readConfigDocument(*bytes);
    return config;
}

// The plug-in widgets a widget carries: the folders of plugin/ that hold a config.xml.
std::vector<std::string> pluginWidgetFolders(const std::string& widgetFolder) {
    std::vector<std::string> folders;
    std::string plugins = widgetFolder + "/plugin";
    GUniquePtr<GDir> dir(g_dir_open(plugins.c_str(), 0, nullptr));
    // A widget without a plugin folder is normal and simply has no plug-ins.
    if (!dir) {
        return folders;
    }
    while (const char* name = g_dir_read_name(dir.get())) {
        std::string folder = plugins + "/" + name;
        if (isFolder(folder) && g_file_test((folder + "/config.xml").c_str(), G_FILE_TEST_EXISTS)) {
            folders.push_back(folder);
        }
    }
    // g_dir_read_name returns entries in no fixed order; sorting keeps the order of the reported
    // problems the same from run to run.
    std::sort(folders.begin(), folders.end());
    return folders;
}

void append(std::vector<std::string>& to, std::vector<std::string> more) {
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A widget with its plug-in widgets.
std::vector<std::string> widgetTreeProblems(const std::string& widgetFolder) {
    std::vector<std::string> problems = widgetProblems(widgetFolder);
    // Goes one level deep: a plugin folder inside a plug-in widget is not searched.
    for (const std::string& plugin : pluginWidgetFolders(widgetFolder)) {
        append(problems, widgetProblems(plugin));
    }
    return problems;
}

}  // namespace

std::vector<std::string> widgetProblems(const std::string& widgetFolder) {
    ConfigFile config = readConfig(widgetFolder);
    if (config.problem) {
        return {config.path + ": " + *config.problem};
    }
    std::vector<std::string> problems;
    // Binds by position, so ConfigReading must keep exactly these two members in this order. The
    // names refer into config, which lives until the return.
    const auto& [dictionary, fault] = *config.reading;
    if (fault) {
        // What follows the fault was never read; the other checks would only guess.
        return {config.path + ": not well-formed XML (" + *fault + ")"};
    }
    // The reader stores the "appid" spelling under "appId" too, so this one lookup covers both.
    // From here on problems add up: a widget with neither an appId nor a start page gets two
    // entries.
    std::optional<std::string> appId = nestedText(dictionary, "widget", "appId");
    if (!appId || appId->empty()) {
        problems.push_back(config.path + ": names no appId (<widget appId=\"...\">)");
    } else if (!isSafePathComponent(*appId)) {
        problems.push_back(config.path + ": the appId \"" + *appId + "\" cannot name a folder");
    }
    if (auto problem = startPageProblem(widgetFolder, dictionary)) {
        problems.push_back(config.path + ": " + *problem);
    }
    return problems;
}

std::vector<std::string> sourceFolderProblems(const std::string& sourceFolder) {
    std::vector<std::string> problems;
    std::string info = sourceFolder + "/Info.json";
    if (!g_file_test(info.c_str(), G_FILE_TEST_EXISTS)) {
        problems.push_back(info + ": does not exist");
    } else if (auto list = InfoList::fromFile(info); !list) {
        problems.push_back(info + ": " + list.error());
    } else if (!list->bundleIdentifier() || list->bundleIdentifier()->empty()) {
        problems.push_back(info + ": has no \"CFBundleIdentifier\" text");
    }
    // The main widget is checked unconditionally, so a source folder without one is reported
    // through its missing config.xml.
    append(problems, widgetTreeProblems(sourceFolder + "/widget"));
    // A space widget folder is zipped, and checked first; without one a ready
    // space/space.zip is shipped as it is.
    if (g_file_test((sourceFolder + "/space/config.xml").c_str(), G_FILE_TEST_EXISTS)) {
        append(problems, widgetTreeProblems(sourceFolder + "/space"));
    }
    return problems;
}

// Goes from the general to the particular, so a wrong folder is named as such before its contents
// are judged. Nothing is deciphered here; bridgeScriptProblem does that once settings are at hand.
std::optional<std::string> packedBundleProblem(const std::string& bundleFolder) {
    if (!isFolder(bundleFolder)) {
        return bundleFolder + " is not a folder";
    }
    const std::string hint = "; bundles are made from a source folder with tessera pack";
    if (!isRegularFile(bundleFolder + "/Info.json")) {
        return bundleFolder + " is not a bundle: it has no Info.json" + hint;
    }
    const std::string script = bundleFolder + "/uex/uex.js";
    if (!isRegularFile(script)) {
        return bundleFolder + " is not a packed bundle: it has no bridge script uex/uex.js" + hint;
    }
    // A packed bundle holds the bridge script encrypted, as Base64 text; a source folder
    // holds it as plain script.
    std::optional<std::string> text = readWholeFile(script);
    if (!text) {
        return "cannot read the bridge script " + script;
    }
    // Plain script normally fails the decoding because characters such as "(" and ";" are outside
    // the Base64 alphabet.
    if (!isValidUtf8(*text) || !decodeBase64Strict(*text)) {
        return bundleFolder + " is not a packed bundle: its bridge script uex/uex.js is not " +
               "encrypted (is it a source folder?)" + hint;
    }
    return std::nullopt;
}

std::optional<std::string> bridgeScriptProblem(const std::string& bundleFolder,
                                               const Settings& settings,
                                               const std::string& settingsOrigin) {
    auto passphrase = settings.bridgeScriptPassphrase();
    if (!passphrase) {
        return "the settings in use (" + settingsOrigin +
               ") have no usable bridge script passphrase: " + passphrase.error();
    }
    const std::string script = bundleFolder + "/uex/uex.js";
    std::optional<std::string> text = readWholeFile(script);
    // A missing value passes down the chain, so an unreadable file, text that is not Base64 and a
    // failed decipher all end in the same message. Calling packedBundleProblem first gives the
    // first two a message of their own.
    std::optional<std::string> cipherText = text ? decodeBase64Strict(*text) : std::nullopt;
    std::optional<std::string> plain =
        cipherText ? aesDecryptBytes(*cipherText, *passphrase) : std::nullopt;
    // The UTF-8 test catches a wrong passphrase whose deciphered bytes happen to end in valid
    // padding.
    if (!plain || !isValidUtf8(*plain)) {
        return "the bundle " + bundleFolder +
               " was packed with other settings: its bridge script does not decrypt with the "
               "settings in use (" +
               settingsOrigin + ")";
    }
    return std::nullopt;
}

std::optional<std::string> mainWidgetStartProblem(const std::string& bundleFolder) {
    const std::string folder = bundleFolder + "/widget";
    ConfigFile config = readConfig(folder);
    if (config.problem) {
        return "the bundle has no main widget: " + config.path + " " + *config.problem;
    }
    // Unlike widgetProblems this does not look at the XML fault or the appId: a start page read
    // before a fault is enough, in line with parseBytes, which also keeps what came before one.
    if (auto problem = startPageProblem(folder, config.reading->dictionary)) {
        return "the main widget has no start page: " + config.path + " " + *problem;
    }
    return std::nullopt;
}

// Works on the start page of a finished widget record, not on config.xml, and answers only yes or
// no. A web address counts as loadable without being fetched.
bool hasLoadableStartPage(const WWidget& widget) {
    if (!widget.indexUrl || widget.indexUrl->empty()) {
        return false;
    }
    const std::string& page = *widget.indexUrl;
    if (isWebAddress(page)) {
        return true;
    }
    // A completed start page is a file URL (a path in the simulator's form); its query and
    // fragment belong to the page.
    std::string address = page.substr(0, page.find_first_of("?#"));
    // Without the file scheme the address is taken as a plain path, and escapes in it are not
    // decoded.
    if (!address.starts_with("file://")) {
        return isRegularFile(address);
    }
    // g_filename_from_uri decodes the escapes and returns null when the address cannot be turned
    // into a local path; that counts as not loadable. The query had to be cut off before this, or
    // it would become part of the file name.
    GUniqueString path(
        g_filename_from_uri(BUtility::stringToUrl(address).c_str(), nullptr, nullptr));
    return path && isRegularFile(path.get());
}

}  // namespace tessera
