#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/Geometry.h"

namespace tessera {

// Static operations shared by the whole system.
class BUtility {
  public:
    BUtility() = delete;

    // --- Command URLs -------------------------------------------------------------
    // Splits a command URL into scheme, the "."-separated host components and the
    // percent-decoded "&"-separated arguments. No value when an argument does not
    // decode as UTF-8 or the text is not a URL.
    static std::optional<std::vector<std::string>> convertToArray(std::string_view url);

    // --- URLs and paths -------------------------------------------------------------
    // The relative text resolved against the base; no value when either is absent.
    static std::optional<std::string> makeUrl(const std::optional<std::string>& base,
                                              const std::optional<std::string>& relative);
    // One-based position of the last occurrence of the character in the bytes, or
    // 2147483647 when it does not occur.
    static int lastIndexOf(std::string_view text, char findChar);
    // The page address as URL text: characters that may not stand in a URL are
    // percent-escaped as UTF-8; existing escapes are kept.
    static std::string stringToUrl(const std::string& text);

    // --- Device facts ----------------------------------------------------------------
    static bool isIpad();
    static bool isSimulator();
    static std::string getDeviceVer();
    static std::string platform();
    static std::string getDeviceIdentifyNo();
    static bool isValidateOrientation(int orientation);

    // --- Screen ----------------------------------------------------------------------
    static int getScreenWidth();
    static int getScreenHeight();
    static std::string getScreenWAndH();

    // --- Colours ---------------------------------------------------------------------
    static Color colorWithHexString(std::string_view text);

    // --- Folders and files -----------------------------------------------------------
    static std::string getDocumentsPath(std::string_view relative);
    static std::string getResPath(std::string_view relative);
    static int fileisDirectoy(const std::string& path);

    // --- Memory (diagnostics) --------------------------------------------------------
    static double usedMemory();
    static double availableMemory();

    // --- Received text ---------------------------------------------------------------
    // UTF-8 text with every NUL, CR and LF left out; no value for bytes that are not
    // valid UTF-8.
    static std::optional<std::string> getTransferredString(std::string_view bytes);

    // --- Telephone numbers -------------------------------------------------------------
    // Whether the whole text is a mobile number of the mainland: eleven digits beginning
    // 13x, 15x but not 154, or 180 and 185 to 189.
    static bool isPhoneNumber(std::string_view text);

    // --- Log file --------------------------------------------------------------------
    // Appends "<yyyy-MM-dd hh:mm:ss>:  <text>\r\n" to tmp/log.txt under the home.
    static void writeLog(std::string_view text);
};

}  // namespace tessera
