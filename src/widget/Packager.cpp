#include "widget/Packager.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "util/GLibPtr.h"
#include "util/InfoList.h"
#include "util/TextCoding.h"
#include "widget/AllConfigParser.h"
#include "widget/BridgeScriptCipher.h"
#include "widget/FileTree.h"
#include "widget/PackSource.h"
#include "widget/ReqData.h"
#include "widget/ZipArchive.h"
#include "widget/encrypt.h"

namespace tessera {

namespace {

using packing::isFile;
using packing::isFolder;

// A config.xml that cannot be read, has no such entry, or holds something other than the exact
// text "true" leaves the widget's files plain.
bool saysObfuscation(const std::string& widgetFolder) {
    std::optional<std::string> config = readWholeFile(widgetFolder + "/config.xml");
    if (!config) {
        return false;
    }
    ConfigDict dictionary = AllConfigParser::parseBytes(*config);
    auto it = dictionary.find("obfuscation");
    return it != dictionary.end() && it->is_string() && it->get<std::string>() == "true";
}

// The path is relative to the widget's own root. Only the page endings ignore case: "a/INDEX.HTML"
// matches, while the payConfig.txt path must match letter for letter.
bool isEncryptedKind(const std::string& relative) {
    std::string lower(relative);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
    return lower.ends_with(".html") || lower.ends_with(".htm") ||
           relative == "wgtRes/payConfig.txt";
}

struct Cipher {
    std::string key;
    CipherTable table{};
};

// Copies files into the staging folder while counting them. It keeps a reference to the options,
// which must outlive it, and an empty cipher means that no file is enciphered.
class Layout {
  public:
    Layout(const PackOptions& options, std::optional<Cipher> cipher, int total)
        : options_(options), cipher_(std::move(cipher)), total_(total) {}

    PackReport report;

    Status copyFile(const std::string& from, const std::string& to, const std::string& shown,
                    bool encrypt) {
        std::optional<std::string> bytes = readWholeFile(from);
        if (!bytes) {
            return Error{"cannot read " + from};
        }
        // Callers pass true only when cipher_ holds a value, as it is used below without a check.
        // Text that is not UTF-8 is refused here because FileEncrypt gives no page text for it
        // when the file is read back.
        if (encrypt) {
            if (!isValidUtf8(*bytes)) {
                return Error{"cannot encrypt " + from + ": it is not UTF-8 text"};
            }
            auto enciphered = encode_by_userkey(*bytes, cipher_->key, cipher_->table);
            if (!enciphered) {
                return Error{"cannot encrypt " + from};
            }
            bytes = std::move(enciphered);
            ++report.encrypted;
        }
        Status written = writeFileAtomically(to, *bytes);
        if (!written) {
            return written;
        }
        ++report.files;
        if (options_.progress) {
            options_.progress(report.files, total_, shown);
        }
        return Ok{};
    }

    // Copies a widget folder. Each widget decides for itself (its own config.xml) whether
    // its files are encrypted; plug-in widgets in plugin/<appId> are widgets of their own.
    Status copyWidget(const std::string& from, const std::string& to, const std::string& shown) {
        bool encrypt = cipher_ && saysObfuscation(from);
        return copyWidgetFolder(from, to, shown, "", encrypt);
    }

    Status copyPlainTree(const std::string& from, const std::string& to, const std::string& shown) {
        // Folders come into being only through the files written into them, so an empty folder has
        // no counterpart in the bundle.
        for (const std::string& relative : listFilesRecursively(from)) {
            Status copied =
                copyFile(from + "/" + relative, to + "/" + relative, shown + "/" + relative, false);
            if (!copied) {
                return copied;
            }
        }
        return Ok{};
    }

  private:
    // Walks one widget, with root and to fixed and relative growing as it goes down. A plug-in
    // widget starts a new walk with its own folder as root and relative reset to "", so
    // "plugin/p1/wgtRes/payConfig.txt" is tested as "wgtRes/payConfig.txt" and p1's own config.xml
    // decides about enciphering.
    Status copyWidgetFolder(const std::string& root, const std::string& to,
                            const std::string& shown, const std::string& relative, bool encrypt) {
        std::string folder = relative.empty() ? root : root + "/" + relative;
        GUniquePtr<GDir> dir(g_dir_open(folder.c_str(), 0, nullptr));
        if (!dir) {
            return Error{"cannot read the folder " + folder};
        }
        std::vector<std::string> names;
        while (const char* name = g_dir_read_name(dir.get())) {
            names.emplace_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string child = relative.empty() ? name : relative + "/" + name;
            std::string path = root + "/" + child;
            GStatBuf info;
            if (g_lstat(path.c_str(), &info) != 0) {
                continue;
            }
            // Symbolic links and special files match neither branch and are left out of the
            // bundle.
            if (S_ISDIR(info.st_mode)) {
                // A folder directly under plugin/ without a config.xml is an ordinary folder and
                // keeps the parent widget's choice.
                bool isPluginWidget = relative == "plugin" && isFile(path + "/config.xml");
                Status copied = isPluginWidget
                                    ? copyWidgetFolder(path, to + "/" + child, shown + "/" + child,
                                                       "", cipher_ && saysObfuscation(path))
                                    : copyWidgetFolder(root, to, shown, child, encrypt);
                if (!copied) {
                    return copied;
                }
            } else if (S_ISREG(info.st_mode)) {
                Status copied = copyFile(path, to + "/" + child, shown + "/" + child,
                                         encrypt && isEncryptedKind(child));
                if (!copied) {
                    return copied;
                }
            }
        }
        return Ok{};
    }

    const PackOptions& options_;
    std::optional<Cipher> cipher_;
    int total_;
};

int countFiles(const std::string& folder) {
    return isFolder(folder) ? static_cast<int>(listFilesRecursively(folder).size()) : 0;
}

// Builds the bundle in the staging folder.
Status layOut(const PackOptions& options, const Settings& settings, const std::string& staging,
              const std::string& bridgeScript, PackReport& report) {
    const std::string& src = options.sourceFolder;
    std::optional<Cipher> cipher;
    if (options.encryption == WidgetEncryption::ObfuscatedWidgets) {
        auto key = settings.fileCipherKey();
        auto table = settings.fileCipherTable();
        if (!key || !table) {
            return Error{key ? table.error() : key.error()};
        }
        cipher = Cipher{*key, *table};
    }
    // Info.json, Settings.json and the bridge script are written outside Layout, so they count
    // neither as copied files in the report nor in this total.
    int total = countFiles(src + "/widget") + countFiles(src + "/space") + countFiles(src + "/img");
    Layout layout(options, cipher, total);

    // Information list and settings.
    std::optional<std::string> info = readWholeFile(src + "/Info.json");
    if (!info) {
        return Error{"the source folder has no Info.json"};
    }
    auto list = InfoList::fromJsonText(*info, src + "/Info.json");
    if (!list) {
        return Error{list.error()};
    }
    if (!list->bundleIdentifier()) {
        return Error{"Info.json has no \"CFBundleIdentifier\" text"};
    }
    if (auto written = writeFileAtomically(staging + "/Info.json", *info); !written) {
        return written;
    }
    if (auto written =
            writeFileAtomically(staging + "/Settings.json", settings.json().dump(2) + "\n", 0644);
        !written) {
        return written;
    }

    // The main widget.
    if (!isFile(src + "/widget/config.xml")) {
        return Error{"the source folder has no main widget (widget/config.xml)"};
    }
    if (auto copied = layout.copyWidget(src + "/widget", staging + "/widget", "widget"); !copied) {
        return copied;
    }

    // The space widget, shipped as an archive.
    if (isFile(src + "/space/config.xml")) {
        // The space widget is laid out in a hidden folder inside staging, then zipped. Keeping it
        // there means that a failed copy is cleared away with the rest of the staging folder.
        std::string spaceStaging = staging + "/.space";
        if (auto copied = layout.copyWidget(src + "/space", spaceStaging, "space"); !copied) {
            return copied;
        }
        g_mkdir_with_parents((staging + "/space").c_str(), 0755);
        Status zipped = zipFolder(spaceStaging, staging + "/space/space.zip");
        // Removed before the zip result is looked at, because on success nothing else would keep
        // the unpacked copy out of the bundle.
        removeTree(spaceStaging);
        if (!zipped) {
            return zipped;
        }
    } else if (isFile(src + "/space/space.zip")) {
        // A ready archive is used only when space/ has no config.xml, and it is copied as it is,
        // with no enciphering of its pages.
        if (auto copied = layout.copyFile(src + "/space/space.zip", staging + "/space/space.zip",
                                          "space/space.zip", false);
            !copied) {
            return copied;
        }
    }

    // Images.
    if (isFolder(src + "/img")) {
        if (auto copied = layout.copyPlainTree(src + "/img", staging + "/img", "img"); !copied) {
            return copied;
        }
    }

    // The bridge script, encrypted, and read back the way every run reads it.
    auto passphrase = settings.bridgeScriptPassphrase();
    if (!passphrase) {
        return Error{passphrase.error()};
    }
    std::optional<std::string> script = readWholeFile(bridgeScript);
    if (!script || !isValidUtf8(*script)) {
        return Error{"cannot read the bridge script " + bridgeScript + " as UTF-8 text"};
    }
    auto encrypted = aesEncryptToBase64(*script, *passphrase);
    if (!encrypted) {
        return Error{"cannot encrypt the bridge script: " + encrypted.error()};
    }
    if (auto written = writeFileAtomically(staging + "/uex/uex.js", *encrypted); !written) {
        return written;
    }
    // Comparing with the text that was read catches a passphrase or cipher problem now, while the
    // earlier bundle is still in place.
    if (aesDecryptFile(staging + "/uex/uex.js", *passphrase) != script) {
        return Error{"the encrypted bridge script does not read back"};
    }

    report = layout.report;
    return Ok{};
}

}  // namespace

Result<PackReport> packBundle(const PackOptions& options) {
    if (std::vector<std::string> problems = packProblems(options); !problems.empty()) {
        std::string message;
        for (const std::string& problem : problems) {
            message += (message.empty() ? "" : "\n") + problem;
        }
        return Error{message};
    }
    auto settings = Settings::fromFile(options.settingsFile);
    if (!settings) {
        return Error{settings.error()};
    }
    const std::string bundle = packing::bundleFolderOf(options);
    const std::string bridgeScript = packing::bridgeScriptOf(options);

    GUniqueString parent(g_path_get_dirname(bundle.c_str()));
    if (g_mkdir_with_parents(parent.get(), 0755) != 0) {
        return Error{"cannot create the folder " + std::string(parent.get())};
    }
    std::string stagingTemplate = bundle + ".packing-XXXXXX";
    if (g_mkdtemp(stagingTemplate.data()) == nullptr) {
        return Error{"cannot create a folder beside " + bundle};
    }
    const std::string staging = stagingTemplate;
    g_chmod(staging.c_str(), 0755);

    PackReport report;
    Status built = layOut(options, *settings, staging, bridgeScript, report);
    if (!built) {
        removeTree(staging);
        return Error{built.error()};
    }

    // Swap the new bundle in; the old one goes only once the new one is in place.
    std::string old;
    if (g_file_test(bundle.c_str(), G_FILE_TEST_EXISTS)) {
        old = bundle + ".old-XXXXXX";
        if (g_mkdtemp(old.data()) == nullptr || g_rmdir(old.c_str()) != 0 ||
            g_rename(bundle.c_str(), old.c_str()) != 0) {
            removeTree(staging);
            return Error{"cannot move the earlier " + bundle + " aside"};
        }
    }
    if (g_rename(staging.c_str(), bundle.c_str()) != 0) {
        if (!old.empty()) {
            g_rename(old.c_str(), bundle.c_str());
        }
        removeTree(staging);
        return Error{"cannot move the new bundle to " + bundle};
    }
    if (!old.empty()) {
        removeTree(old);
    }
    return report;
}

}  // namespace tessera
