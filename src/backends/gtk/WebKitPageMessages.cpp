// How a WebKit page view hears its page: the bridge script's messages and the page
// console's lines, each handed to the client on a later turn.
#include <memory>
#include <string>
#include <utility>

#include "backends/gtk/WebKitWebContent.h"
#include "util/GLibPtr.h"

namespace tessera::gtk {

namespace {

// The page's value as the bridge reads it: texts with their whole length (a text may hold
// NUL characters, which the bridge must see to refuse them), lists down to the given
// depth, anything else as Other.
PostedValue readPosted(JSCValue* value, int depth) {
    if (jsc_value_is_string(value)) {
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const char* data =
            bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
        PostedValue text = PostedValue::ofText(data ? std::string(data, size) : std::string());
        if (bytes) {
            g_bytes_unref(bytes);
        }
        return text;
    }
    if (depth <= 0 || !jsc_value_is_array(value)) {
        return {};
    }
    GRefPtr<JSCValue> lengthValue = adoptGRef(jsc_value_object_get_property(value, "length"));
    const int length = lengthValue && jsc_value_is_number(lengthValue.get())
                           ? jsc_value_to_int32(lengthValue.get())
                           : 0;
    std::vector<PostedValue> items;
    items.reserve(static_cast<size_t>(std::max(length, 0)));
    for (int i = 0; i < length; ++i) {
        GRefPtr<JSCValue> item =
            adoptGRef(jsc_value_object_get_property_at_index(value, static_cast<guint>(i)));
        items.push_back(item ? readPosted(item.get(), depth - 1) : PostedValue{});
    }
    return PostedValue::ofList(std::move(items));
}

}  // namespace

// The bridge script posts its page token and commands, in the order the page issued
// them, framed in one text; a list [pageToken, command, ...] of command URLs and lists of
// texts is read too (both read by the core, bridge/CommandMessage). Anything else is not
// ours and is ignored.
void WebKitWebContent::onBridgeMessage(WebKitUserContentManager*, JSCValue* message,
                                       gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    if (!jsc_value_is_string(message) && !jsc_value_is_array(message)) {
        return;
    }
    auto posted = std::make_shared<PostedValue>(readPosted(message, 2));
    content->deliverLater([content, posted](const WeakLifetime&) {
        content->client_->didReceiveBridgeMessage(std::move(*posted));
    });
}

void WebKitWebContent::onConsoleMessage(WebKitUserContentManager*, JSCValue* message,
                                        gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    if (!jsc_value_is_array(message)) {
        return;
    }
    std::string parts[4];
    for (guint i = 0; i < 4; ++i) {
        GRefPtr<JSCValue> item = adoptGRef(jsc_value_object_get_property_at_index(message, i));
        if (!item || !jsc_value_is_string(item.get())) {
            return;
        }
        GUniqueString text(jsc_value_to_string(item.get()));
        parts[i] = text ? text.get() : "";
    }
    ConsoleMessage line{parts[0], parts[1], parts[2],
                        static_cast<int>(g_ascii_strtoll(parts[3].c_str(), nullptr, 10))};
    content->deliverLater([content, line = std::move(line)](const WeakLifetime&) {
        content->client_->didLogConsoleMessage(line);
    });
}

}  // namespace tessera::gtk
