#pragma once

#include <string>
#include <vector>

namespace tessera {

class WWidget;

// Which pages get the bridge (the plug-in objects and the command roads). The phone OS
// gave it to every page of the application's web view; here a page may be any web
// address a link leads to, so the bridge is given to:
//  - pages of the application's own files: the bundle and the application's home;
//  - pages of the origin of the widget's own start page, when that is a web address;
//  - pages of the origins listed in the setting bridge.allowedOrigins.
// Every other page gets no plug-in objects, and its commands are refused.
//
// pageUrl is the address of the page shown (committed), widget the page's widget (may be
// null), allowedOrigins the setting's origins ("https://example.com", "http://host:8080").
bool pageMayUseBridge(const std::string& pageUrl, const WWidget* widget,
                      const std::vector<std::string>& allowedOrigins);

// The same, with the application's bundle, home and settings.
bool pageMayUseBridge(const std::string& pageUrl, const WWidget* widget);

// The address prefixes of the pages that get the bridge, for a page to test its own
// address against before its scripts run: the bundle's and the home's folders as file
// addresses (as named and with links resolved), and "ORIGIN/" for the widget's own web
// origin and each allowed origin. A page that matches one still has every command it
// issues checked with pageMayUseBridge.
std::vector<std::string> bridgePagePrefixes(const WWidget* widget);

// The origin of a web address as "scheme://host[:port]" (lower case, default port left
// out); empty for addresses without a host or of another scheme than http and https.
std::string webOrigin(const std::string& url);

}  // namespace tessera
