#pragma once

#include <memory>

#include "widget/WWidget.h"
#include "widget/WidgetStore.h"

namespace tessera {

// Installs the space widget, which the bundle ships as space/space.zip and which lives in
// the main widget's data folder, in myspace:
// 1. When that folder has no config.xml yet and the bundle has the archive, the archive
//    is unpacked into it with the unzip engine: files that exist there are kept, and
//    nothing is created or written outside the folder, neither by an entry's name nor
//    through a link in the folder. Problems go to the console.
// 2. The space widget's record is the store's current record of myspace/config.xml
//    (kind 0, stored as apps/<main appId>/myspace without creating the table).
// No record when the main widget has no data folder or the space widget's config.xml
// cannot be read.
std::shared_ptr<WWidget> installSpaceWidget(const WidgetStore& store, const WWidget& mainWidget);

}  // namespace tessera
