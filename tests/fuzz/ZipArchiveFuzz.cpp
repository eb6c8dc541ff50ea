// Archives through the one unzip engine (the space widget's installation and uexZip): the
// input is the archive. Unpacking it twice (keeping, then replacing existing files) must
// never put anything beside the target folder.

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFiles.h"
#include "widget/ZipArchive.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessera;
    const fs::path& work = fuzzing::workFolder();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(work, ignored)) {
        fs::remove_all(entry.path(), ignored);
    }
    const fs::path archive = work / "archive.zip";
    if (!g_file_set_contents(archive.c_str(), reinterpret_cast<const char*>(data),
                             static_cast<gssize>(size), nullptr)) {
        std::abort();
    }
    const fs::path target = work / "target";
    (void)unzipArchive(archive, target / "in", ExistingFiles::Keep);
    (void)unzipArchive(archive, target / "in", ExistingFiles::Replace);

    // Only the archive and the target folder may stand in the work folder, and only "in"
    // in the target folder.
    for (const auto& entry : fs::directory_iterator(work, ignored)) {
        if (entry.path() != archive && entry.path() != target) {
            std::fprintf(stderr, "unpacked outside the target: %s\n", entry.path().c_str());
            std::abort();
        }
    }
    for (const auto& entry : fs::directory_iterator(target, ignored)) {
        if (entry.path().filename() != "in") {
            std::fprintf(stderr, "unpacked outside the target: %s\n", entry.path().c_str());
            std::abort();
        }
    }
    return 0;
}
