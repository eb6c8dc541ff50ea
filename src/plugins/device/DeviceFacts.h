#pragma once

#include <string>

namespace tessera {

// The device facts that come from files of the running system. Every function takes the
// root of the file system to read ("/" on a real machine; tests give a folder that holds
// a small copy), and none opens a device or waits on anything but a local file.
class DeviceFacts {
  public:
    DeviceFacts() = delete;

    // VERSION_ID of os-release (/etc/os-release, else /usr/lib/os-release), without its
    // quotes; VERSION_CODENAME for rolling systems that have no number; else "".
    static std::string osVersion(const std::string& root = "/");

    // The maker of the machine: DMI's system vendor; on machines without DMI (phones and
    // boards described by a device tree) the vendor part of the tree's first
    // "compatible" entry ("pine64" of "pine64,pinephone-1.2"); else "unknown".
    static std::string manufacturer(const std::string& root = "/");
};

}  // namespace tessera
