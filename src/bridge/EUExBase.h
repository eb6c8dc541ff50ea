#pragma once

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridge/Command.h"
#include "bridge/PageChannel.h"
#include "bridge/PluginMethod.h"
#include "bridge/Replies.h"
#include "widget/FileConfinement.h"

namespace tessera {

// Base of every plug-in object that pages can call.
//
// A plug-in declares its methods once, in its constructor, one row per method (script
// name, index, member function); the member function's parameters say which arguments it
// needs (see bridge/PluginMethod.h):
//
//     EUExLog::EUExLog(PageChannel& page) : EUExBase(page) {
//         mType = 24;
//         declareMethods<EUExLog>({
//             {"sendLog", 0, &EUExLog::sendLog},  // void sendLog(const std::string&)
//         });
//     }
//
// and answers the page through the typed replies below:
//
//     jsSuccessWithName(kCbUnZip, kNoOpId, DataType::Integer, kSucceeded);
//     jsFailedWithOpId(OpId::fromText(opId), 1091101, kFaultInvalidArgument);
class EUExBase {
  public:
    explicit EUExBase(PageChannel& page);  // initWithBrwView:
    virtual ~EUExBase();
    EUExBase(const EUExBase&) = delete;
    EUExBase& operator=(const EUExBase&) = delete;

    // The dispatch every plug-in shares: run the method the command names with the
    // command's arguments. Unknown names and methods not built yet are ignored; a method
    // never runs with fewer arguments than it needs.
    void doAction(const Command& command);

    // The row of the method that doAction runs for the command, or nullptr when it runs
    // nothing: an unknown name or a method not built yet (silently), or too few arguments
    // (one console line names the method and the numbers; argument values are never
    // written, they may be secret).
    const PluginMethod* methodFor(const Command& command) const;

    // Releases what the current document opened (files, sockets, players, dialogs).
    virtual void clean() {}

    // The page path resolved to a file-system path or URL text; no value when the text
    // does not decode.
    std::optional<std::string> absPath(const std::string& path) const;
    // absPath for plug-ins that work on files: no value unless the result is an absolute
    // file-system path (a web address or a text that stayed relative names no file).
    std::optional<std::string> absFilePath(const std::string& path) const;
    // absFilePath followed by the confinement step (widget/FileConfinement.h): the real
    // path when the page may reach it with that access, else no value and one console
    // line naming the method (never the path, which may be private). Every plug-in that
    // takes a path from a page goes through here. The method is its script name, like
    // "uexZip.unzip". Open what it returns with openRegularFile (util/RegularFile.h), so
    // that a link appearing at its last component is not followed.
    std::optional<std::string> confinedFilePath(const std::string& path, FileAccess access,
                                                std::string_view method) const;
    // The confinement step alone, for a file-system path a plug-in resolved by another
    // road (such as a page address it made a URL of): the same answer and console line.
    std::optional<std::string> confineResolvedPath(const std::string& resolvedPath,
                                                   FileAccess access,
                                                   std::string_view method) const;

    // --- Replies ------------------------------------------------------------------------
    // "if(%@!=null){%@(%d,%d,%d);}"
    void jsSuccessWithName(std::string_view name, OpId opId, DataType dataType, int intData);
    // "if(%@!=null){%@(%d,%d,'%@');}"; a missing text is written as (null).
    void jsSuccessWithName(std::string_view name, OpId opId, DataType dataType,
                           const std::optional<std::string>& strData);
    // "if(uexTessera.cbError!=null){uexTessera.cbError(%d,%d,'%@');}"; the description is
    // percent-decoded first (one that does not decode is written as (null)).
    void jsFailedWithOpId(OpId opId, int errorCode, std::string_view errorDes);

    // The view whose page the plug-in serves (non-owning: the view owns the registry,
    // which owns the plug-in).
    PageChannel& page() const { return *page_; }

    // The plug-in's type code, read by the registry's dispatch.
    int mType = 0;
    // Script method name to method index, filled from the method table.
    std::unordered_map<std::string, int> methodDict;

  protected:
    // Declares the plug-in's method table; see the example above.
    template <class Plugin>
    void declareMethods(std::initializer_list<MethodRow<Plugin>> rows) {
        static_assert(std::derived_from<Plugin, EUExBase>);
        for (const MethodRow<Plugin>& row : rows) {
            addMethod(row);
        }
    }

    // Evaluates a statement in the plug-in's page, in order, without waiting.
    void evaluate(const std::string& statement) const;

  private:
    void addMethod(const PluginMethod& row);

    PageChannel* page_;
    // The rows by method index.
    std::unordered_map<int, PluginMethod> methods_;
};

}  // namespace tessera
