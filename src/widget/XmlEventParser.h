#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessera {

using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

// Receives the events of one parse. Names are local names (the namespace prefix of an
// element is not part of its name); attributes in a namespace are named prefix:local.
class XmlEventHandler {
  public:
    virtual ~XmlEventHandler() = default;
    virtual void startElement(const std::string& name, const XmlAttributes& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    // One run of character data between two markup events, whole.
    virtual void characters(const std::string& text) = 0;
};

// The event parser every XML reader of the system uses: expat with namespace processing
// on and prefixes reported. It never resolves an external entity (nothing is read from
// disk or network on a document's behalf) and refuses any document that declares
// entities, which closes the entity-expansion attacks; such a document ends as a failed
// parse after the events before the declaration.
class XmlEventParser {
  public:
    explicit XmlEventParser(XmlEventHandler& handler) : handler_(handler) {}
    ~XmlEventParser();
    XmlEventParser(const XmlEventParser&) = delete;
    XmlEventParser& operator=(const XmlEventParser&) = delete;

    enum class Outcome {
        Complete,  // the whole document was well-formed
        Stopped,   // a handler asked to stop
        Failed,    // the document is not well-formed or was refused
    };

    Outcome parse(std::string_view bytes);

    // Incremental use, for a document that arrives in pieces (a stream): each piece is
    // parsed as it comes, with the same rules, and events are reported as soon as they
    // are complete (character data at the next markup). Complete means that everything
    // fed so far is well-formed; after Failed or Stopped the stream takes nothing more
    // until resetStream.
    Outcome feed(std::string_view bytes);
    // Forgets the document fed so far; the next feed starts a new one.
    void resetStream();
    // For handlers: ends the parse after the current event.
    void stop() { stopRequested_ = true; }
    // Bounds the character data held until the next markup event: a run that grows past
    // it ends the parse as failed as soon as the bytes arrive. Unbounded by default.
    void limitPendingText(size_t maxBytes) { pendingTextLimit_ = maxBytes; }

    // Why the last parse failed (line and reason), for console lines.
    const std::string& errorMessage() const { return errorMessage_; }

  private:
    friend struct XmlCallbacks;
    void flushText();

    Outcome finish(void* parser, bool ok);

    XmlEventHandler& handler_;
    void* parser_ = nullptr;
    // The parser of the stream being fed, alive between feeds.
    void* streamParser_ = nullptr;
    bool streamEnded_ = false;
    std::string pendingText_;
    bool stopRequested_ = false;
    bool refused_ = false;
    bool textTooLong_ = false;
    size_t pendingTextLimit_ = std::string::npos;
    std::string errorMessage_;
};

}  // namespace tessera
