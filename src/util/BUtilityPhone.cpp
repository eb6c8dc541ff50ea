#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

#include "util/BUtility.h"

namespace tessera {

namespace {

// The class is written without a comma: "18[0,5-9]" would let "18,12345678" through,
// since a comma inside brackets is one more member of the class.
constexpr const char* kMobileNumber = "^((13[0-9])|(15[^4\\D])|(18[05-9]))\\d{8}$";

}  // namespace

bool BUtility::isPhoneNumber(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // The pattern is compiled once; a matcher per call keeps the test safe from any thread.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode compileStatus = U_ZERO_ERROR;
        UParseError parseError;
        return std::unique_ptr<icu::RegexPattern>(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(kMobileNumber), parseError, compileStatus));
    }();
    if (!pattern) {
        return false;
    }
    icu::UnicodeString subject = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) {
        return false;
    }
    const bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

}  // namespace tessera
