#pragma once

#include <string>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/WebContent.h"

namespace tessera {

// Collects the statements of a page view whose result is not read and hands them to the
// page view as one script: at the end of each navigation decision and of each event the
// page view delivers, before every evaluation for a result, when the view goes, and
// otherwise on the next turn of the main loop (the owner calls flush() at those points;
// the next turn is the batcher's own).
//
// Each statement of a batch keeps its own exception scope: one that throws does not stop
// the statements after it, and its exception is thrown again asynchronously so it still
// reaches the page's console. A statement sent alone keeps its exception uncaught.
// Statements bound to a page token run only in the page that holds it (see setPageToken),
// so one that arrives after its page has gone does nothing.
class StatementBatcher {
  public:
    struct Statement {
        // The page the statement is bound to (empty: whatever page is shown).
        std::string pageToken;
        std::string text;
    };

    // `loop` schedules the flush on the next turn; without one every statement is sent
    // at once.
    StatementBatcher(WebContent& page, MainLoop* loop);
    // Sends what is still collected: what was said to the page last (the termination
    // event at quit) still reaches it.
    ~StatementBatcher();
    StatementBatcher(const StatementBatcher&) = delete;
    StatementBatcher& operator=(const StatementBatcher&) = delete;

    void add(std::string statement);
    // Binds the statements added from now on to the page that holds the token (empty:
    // to no page in particular). The page learns its token first, unbound, as
    // window.__uexPageToken. Tokens are letters and digits; another is refused (false)
    // and the binding stays as it was.
    bool setPageToken(const std::string& token);
    void flush();

    bool empty() const { return pending_.empty(); }

    // The script that runs the statements in order, as flush() hands it over.
    static std::string compose(std::vector<Statement> statements);

  private:
    WebContent& page_;
    MainLoop* loop_;
    std::vector<Statement> pending_;
    std::string pageToken_;
    Timer nextTurn_;
};

}  // namespace tessera
