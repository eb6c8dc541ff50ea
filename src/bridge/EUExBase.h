#pragma once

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
#include "bridge/ScriptValue.h"
#include "platform/Platform.h"
#include "widget/FileConfinement.h"

namespace tessera {

// Base of every plug-in object that pages can call.
//
// A plug-in declares its methods once, as a static table (bridge/PluginMethod.h), one row
// per method (script name, index, member function); the member function's parameter types
// say how each argument is read (bridge/ArgumentReaders.h):
//
//     const MethodTable EUExLog::kMethods = MethodTable::of<EUExLog>({
//         {"sendLog", 0, &EUExLog::sendLog},  // void sendLog(const std::string&)
//     });
//     EUExLog::EUExLog(PageChannel& page) : EUExBase(page, kMethods) {}
//
// Its row in the catalog (plugins/PluginCatalog.cpp) gives its script name, type code,
// clean order and the services it needs. It answers the page through the typed replies:
//
//     jsSuccessWithName(kCbUnZip, kNoOpId, DataType::Integer, kSucceeded);
//     jsFailedWithOpId(opId, Fault(1091101));
//     fireEvent("uexSocketMgr.onData", {opId.value(), text});
class EUExBase {
  public:
    EUExBase(PageChannel& page, const MethodTable& methods);  // initWithBrwView:
    virtual ~EUExBase();
    EUExBase(const EUExBase&) = delete;
    EUExBase& operator=(const EUExBase&) = delete;

    // The dispatch every plug-in shares: run the method the command names with the
    // command's arguments. Unknown names and methods not built yet are ignored; a method
    // never runs with fewer arguments than it needs.
    void doAction(const Command& command);

    // The row of the method that doAction runs for the command, or nullptr when it runs
    // nothing: an unknown name or a method not built yet (silently), too few arguments or
    // a page code that names no value (one console line names the method; argument
    // values are never written, they may be secret).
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
    void jsFailedWithOpId(OpId opId, const Fault& fault);
    // An event the page did not ask for an answer to: "if(%@!=null){%@(...)}" with the
    // values in order (see ScriptValue).
    void fireEvent(std::string_view name, std::initializer_list<ScriptValue> values,
                   NullTest test = NullTest::Tight);

    // The view whose page the plug-in serves (non-owning: the view owns the registry,
    // which owns the plug-in).
    PageChannel& page() const { return *page_; }

    // The plug-in's type code, read by the registry's dispatch; the catalog sets it
    // from the plug-in's row.
    int mType = 0;
    // Script method name to method index: the plug-in's method table.
    const std::unordered_map<std::string, int>& methodDict;

    // The services a plug-in needs from platform(); a catalog row reads it, and the
    // application refuses to start without them. A plug-in that needs some names them:
    //     static constexpr ServiceSet kServices = {Service::MainLoop, Service::Dialogs};
    static constexpr ServiceSet kServices = {};

  protected:
    // Evaluates a statement in the plug-in's page, in order, without waiting.
    void evaluate(const std::string& statement) const;

  private:
    PageChannel* page_;
    const MethodTable* methods_;
};

}  // namespace tessera
