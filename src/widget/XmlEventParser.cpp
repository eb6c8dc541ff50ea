/*
 * Runs Expat over XML bytes and hands elements and text to a handler. The callbacks gather text in
 * pendingText_, and flushText delivers it before the next tag or comment, so events keep document
 * order. Callbacks cannot return a failure, so they set a flag and stop Expat, and finish turns
 * the flags into an outcome. parse uses a new parser for each document, while feed keeps one
 * across calls until resetStream; both share the flags and the pending text.
 */
#include "widget/XmlEventParser.h"

#include <expat.h>

#include <algorithm>
#include <memory>

namespace tessera {

namespace {

// Expat joins namespace URI, local name and prefix with this character; it cannot occur
// in a well-formed document.
constexpr char kNamespaceSeparator = '\x01';

struct NameParts {
    std::string_view local;
    std::string_view prefix;
};

// With | for the separator, "urn:a|title|x" gives local "title" and prefix "x", "urn:a|title" has
// no prefix, and a plain "title" is in no namespace. The results are views into the given name and
// last only as long as it does.
NameParts splitName(std::string_view name) {
    size_t first = name.find(kNamespaceSeparator);
    if (first == std::string_view::npos) {
        return {name, {}};
    }
    std::string_view afterUri = name.substr(first + 1);
    size_t second = afterUri.find(kNamespaceSeparator);
    if (second == std::string_view::npos) {
        return {afterUri, {}};
    }
    return {afterUri.substr(0, second), afterUri.substr(second + 1)};
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

// Expat takes plain function pointers and one untyped pointer, so the callbacks are static and
// self recovers the object from that pointer.
struct XmlCallbacks {
    static XmlEventParser& self(void* data) { return *static_cast<XmlEventParser*>(data); }

    // XML_FALSE makes the stop final: parsing cannot resume, and XML_Parse returns an error
    // status.
    static void halt(XmlEventParser& parser) {
        XML_StopParser(static_cast<XML_Parser>(parser.parser_), XML_FALSE);
    }

    static void start(void* data, const XML_Char* name, const XML_Char** attributes) {
        XmlEventParser& parser = self(data);
        parser.flushText();
        if (parser.stopRequested_) {
            return halt(parser);
        }
        XmlAttributes list;
        // Names and values alternate, ending with null. A prefixed attribute gets its prefix back,
        // as in "x:href"; element names go out without theirs.
        for (size_t i = 0; attributes[i] != nullptr; i += 2) {
            NameParts parts = splitName(attributes[i]);
            std::string attributeName(parts.local);
            if (!parts.prefix.empty()) {
                attributeName = std::string(parts.prefix) + ":" + attributeName;
            }
            list.emplace_back(std::move(attributeName), attributes[i + 1]);
        }
        parser.handler_.startElement(std::string(splitName(name).local), list);
        if (parser.stopRequested_) {
            halt(parser);
        }
    }

    static void end(void* data, const XML_Char* name) {
        XmlEventParser& parser = self(data);
        parser.flushText();
        // Expat may still report the end of an empty element after being stopped in its start;
        // this check keeps that event from the handler.
        if (parser.stopRequested_) {
            return halt(parser);
        }
        parser.handler_.endElement(std::string(splitName(name).local));
        if (parser.stopRequested_) {
            halt(parser);
        }
    }

    // Expat may split one run of text over several calls, so the limit applies to the gathered
    // run, not to a single piece.
    static void characters(void* data, const XML_Char* text, int length) {
        XmlEventParser& parser = self(data);
        if (parser.textTooLong_) {
            return;
        }
        // Compares with the room left; min keeps the unsigned subtraction from wrapping. With a
        // limit of 10 and 8 bytes held, a piece of 2 fits and one of 3 does not.
        if (static_cast<size_t>(length) >
            parser.pendingTextLimit_ -
                std::min(parser.pendingTextLimit_, parser.pendingText_.size())) {
            parser.textTooLong_ = true;
            parser.pendingText_ = std::string();
            return halt(parser);
        }
        parser.pendingText_.append(text, static_cast<size_t>(length));
    }

    // Ends the run of text, so what stands before and after a comment arrives in separate pieces.
    static void comment(void* data, const XML_Char*) { self(data).flushText(); }

    // The first declaration ends the parse, before the entity could be expanded. Predefined
    // entities such as amp need no declaration and still work.
    static void entityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                  const XML_Char*, const XML_Char*, const XML_Char*,
                                  const XML_Char*) {
        XmlEventParser& parser = self(data);
        parser.refused_ = true;
        halt(parser);
    }
};

void XmlEventParser::flushText() {
    if (pendingText_.empty()) {
        return;
    }
    std::string text = std::move(pendingText_);
    // A moved-from string has unspecified content, so it is cleared before the handler runs.
    pendingText_.clear();
    handler_.characters(text);
    if (stopRequested_) {
        XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
    }
}

namespace {

XML_Parser createParser(void* userData) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
    if (!parser) {
        return nullptr;
    }
    // Without this Expat leaves the prefix out of its names.
    XML_SetReturnNSTriplet(parser, XML_TRUE);
    XML_SetUserData(parser, userData);
    XML_SetElementHandler(parser, &XmlCallbacks::start, &XmlCallbacks::end);
    XML_SetCharacterDataHandler(parser, &XmlCallbacks::characters);
    XML_SetCommentHandler(parser, &XmlCallbacks::comment);
    XML_SetEntityDeclHandler(parser, &XmlCallbacks::entityDeclaration);
    // No external entity handler is installed and parameter entities are never parsed,
    // so no DTD or entity is ever fetched.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    return parser;
}

// Expat takes int lengths; large pieces go in slices.
XML_Status parseSlices(XML_Parser parser, std::string_view bytes, bool final) {
    constexpr size_t kSlice = 1 << 20;
    XML_Status status = XML_STATUS_OK;
    size_t offset = 0;
    // Runs at least once, so an empty document still reaches Expat's end-of-input check and fails.
    // A document of 2,621,440 bytes takes three calls, two of 1,048,576 and a last one of 524,288.
    do {
        size_t length = std::min(kSlice, bytes.size() - offset);
        bool last = final && offset + length == bytes.size();
        status = XML_Parse(parser, bytes.data() + offset, static_cast<int>(length),
                           last ? XML_TRUE : XML_FALSE);
        offset += length;
    } while (status == XML_STATUS_OK && offset < bytes.size());
    return status;
}

}  // namespace

XmlEventParser::~XmlEventParser() {
    resetStream();
}

// The flags are checked first because a halted parse also returns an error status, which would
// hide the real cause. From feed, Complete means only that the bytes so far were accepted.
XmlEventParser::Outcome XmlEventParser::finish(void* parser, bool ok) {
    if (refused_) {
        errorMessage_ = "documents that declare entities are not accepted";
        return Outcome::Failed;
    }
    if (textTooLong_) {
        errorMessage_ =
            "character data longer than " + std::to_string(pendingTextLimit_) + " bytes";
        return Outcome::Failed;
    }
    if (stopRequested_) {
        return Outcome::Stopped;
    }
    if (!ok) {
        auto* p = static_cast<XML_Parser>(parser);
        XML_Error code = XML_GetErrorCode(p);
        errorMessage_ =
            "line " + std::to_string(XML_GetCurrentLineNumber(p)) + ": " + XML_ErrorString(code);
        return Outcome::Failed;
    }
    return Outcome::Complete;
}

XmlEventParser::Outcome XmlEventParser::parse(std::string_view bytes) {
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(createParser(this));
    if (!parser) {
        errorMessage_ = "out of memory";
        return Outcome::Failed;
    }
    parser_ = parser.get();
    stopRequested_ = false;
    refused_ = false;
    textTooLong_ = false;
    pendingText_.clear();
    errorMessage_.clear();

    XML_Status status = parseSlices(parser.get(), bytes, true);
    Outcome outcome = finish(parser.get(), status == XML_STATUS_OK);
    // The parser is freed on return, so the pointer must not outlive it.
    parser_ = nullptr;
    return outcome;
}

XmlEventParser::Outcome XmlEventParser::feed(std::string_view bytes) {
    // After a failure or a stop, calls return Failed without reaching Expat until resetStream.
    if (streamEnded_) {
        return Outcome::Failed;
    }
    // State is cleared only when a stream begins, so text cut between two calls stays pending:
    // "he" and then "llo" reach the handler as "hello".
    if (!streamParser_) {
        streamParser_ = createParser(this);
        if (!streamParser_) {
            errorMessage_ = "out of memory";
            return Outcome::Failed;
        }
        stopRequested_ = false;
        refused_ = false;
        textTooLong_ = false;
        pendingText_.clear();
        errorMessage_.clear();
    }
    auto* parser = static_cast<XML_Parser>(streamParser_);
    parser_ = parser;
    XML_Status status = parseSlices(parser, bytes, false);
    Outcome outcome = finish(parser, status == XML_STATUS_OK);
    parser_ = nullptr;
    if (outcome != Outcome::Complete) {
        streamEnded_ = true;
    }
    return outcome;
}

// The next feed starts a new stream. Must not be called from the handler while feed runs, as it
// frees the parser in use.
void XmlEventParser::resetStream() {
    if (streamParser_) {
        XML_ParserFree(static_cast<XML_Parser>(streamParser_));
        streamParser_ = nullptr;
    }
    streamEnded_ = false;
    // The memory goes too: a stream that ended holds nothing of what it was sent.
    pendingText_ = std::string();
}

}  // namespace tessera
