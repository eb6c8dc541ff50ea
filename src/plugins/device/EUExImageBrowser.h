#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ArgumentReaders.h"
#include "bridge/EUExBase.h"

namespace tessera {

class EBrowserView;
class ImageScreen;

// The script object uexImageBrowser: the user picks a picture of the photo library, which
// is stored as a JPEG file in the documents folder and reported by path; and a set of
// pictures (web addresses or files the page may read) is shown full screen, one in a
// viewer, several in a captioned grid. It acts on a browser view: on a tablet the chooser
// points at a rectangle of the view.
class EUExImageBrowser : public EUExBase {
  public:
    explicit EUExImageBrowser(EBrowserView& view);
    ~EUExImageBrowser() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::ImageScreens, Service::Images};

    // A second pick or open while one of the plug-in's screens is shown closes it with no
    // answer first: never two screens of one plug-in.
    void pick();
    void open(const std::optional<std::vector<std::string>>& addresses);

    // Closes the chooser or the viewer with no answer.
    void clean() override;

    // The address a viewer is given for a page's address: web addresses as they stand, a
    // file below the documents folder as "documents://", one below the bundle as
    // "bundle://", a file of another allowed place by its path; empty (the viewer's
    // placeholder, one console line) for a path the page may not read or no regular file.
    std::string mappedAddress(const std::string& address) const;

    // The name of a picked picture: the last six digits of the whole seconds since
    // 1 January 2001 (UTC), then "-1", "-2", ... when the name is taken in the folder.
    static std::string pictureBaseName(int64_t secondsSince2001);

  private:
    void closeScreens();
    void store(const std::string& chosen, const std::string& folder);

    EBrowserView& meBrwView;
    std::unique_ptr<ImageScreen> dImageObj;  // the chooser of the latest pick
    std::unique_ptr<ImageScreen> aImageObj;  // the viewer of the latest open
};

}  // namespace tessera
