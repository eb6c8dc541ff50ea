#pragma once

#include <cstdint>
#include <string>

#include "platform/HttpClient.h"
#include "platform/ImageCodec.h"

namespace tessera {

class EUExUploaderMgr;

// The size a photo is shrunk to before it is uploaded: at most 960 high, and at most 640
// wide below that; a picture exactly 640 wide and less than 960 high grows to 960 high.
// Proportions are kept.
ImageSize uploadPhotoSize(ImageSize source);

// One uploader of a page: its target address and its one upload, with the state of that
// upload (size, bytes sent, the request, a shrunk copy of a photo). Each uploader keeps
// its own state, so uploads that overlap report each under its own id and size.
class EUExFormFile {
  public:
    EUExFormFile(EUExUploaderMgr& owner, std::string opId, std::string address);
    ~EUExFormFile();
    EUExFormFile(const EUExFormFile&) = delete;
    EUExFormFile& operator=(const EUExFormFile&) = delete;

    // Sends the file at path (resolved and confined) as the form field name, shrunk first
    // when asked and the file is a photo. Answers the page's errors itself.
    void upload(const std::string& path, const std::string& name, bool compress);
    // A photo-library picture: sent as it is under the file name and content type given.
    void uploadLibraryItem(const std::string& path, const std::string& name,
                           const std::string& sentName, const std::string& contentType);

    std::string targetAddress;
    // The file sent (a shrunk copy of a photo, or the page's file).
    std::string filePath;
    std::string opid;
    // True until this uploader's one upload starts.
    bool isUploading = true;
    // The size of the file being sent, and the bytes of the request sent so far.
    int64_t filesize = 0;
    int64_t upldsize = 0;

  private:
    // Posts filePath as the form file, reporting to the page.
    void send(const std::string& name, const std::string& fileName, const std::string& contentType);
    // A shrunk JPEG copy of the photo in a folder of this upload's own under
    // Documents/imgtemp, or the empty text when the file stays as it is.
    std::string shrinkPhoto(const std::string& path, const std::string& lowerName);
    void removeShrunkCopy();
    void report(int64_t size, int percent, const std::string& text, int status);

    EUExUploaderMgr& owner_;
    HttpRequestHandle request_;
    // This upload's folder in imgtemp, when it made a copy.
    std::string copyFolder_;
};

}  // namespace tessera
