// config.xml of a widget, as the widget store reads it: the config dictionary, the record
// made from it, and the named-value probe that reads the version without a record.

#include <cstdint>
#include <string_view>

#include "widget/AllConfigParser.h"
#include "widget/NamedValueProbe.h"
#include "widget/WidgetStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessera;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ConfigDict dictionary = AllConfigParser::parseBytes(bytes);
    dictionary["widgetPath"] = "/nonexistent/widget";
    (void)WidgetStore::dictToWgt(dictionary);
    (void)dictionary.dump();
    (void)probeNamedValue(bytes, "version");
    return 0;
}
