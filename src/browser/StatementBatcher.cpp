#include "browser/StatementBatcher.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "util/Log.h"

namespace tessera {

StatementBatcher::StatementBatcher(WebContent& page, MainLoop* loop) : page_(page), loop_(loop) {}

StatementBatcher::~StatementBatcher() {
    flush();
}

void StatementBatcher::add(std::string statement) {
    pending_.push_back(Statement{pageToken_, std::move(statement)});
    if (!loop_) {
        flush();
        return;
    }
    if (!nextTurn_.isActive()) {
        nextTurn_ = loop_->startTimer(std::chrono::milliseconds(0), TimerRepeat::Once, [this] {
            nextTurn_ = Timer();
            flush();
        });
    }
}

bool StatementBatcher::setPageToken(const std::string& token) {
    // Tokens are made by the core from letters and digits; anything else would have to
    // be escaped and is refused instead.
    const bool plain = std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (!plain) {
        consoleLog("a page token that is not plain letters and digits was refused");
        return false;
    }
    pageToken_.clear();
    if (!token.empty()) {
        // Sent unbound, in order before everything bound to it. It stays configurable,
        // so a later token given to the same document replaces it.
        add("Object.defineProperty(window,'__uexPageToken',{value:'" + token +
            "',configurable:true,enumerable:false,writable:false});");
    }
    pageToken_ = token;
    return true;
}

void StatementBatcher::flush() {
    nextTurn_.stop();
    if (pending_.empty()) {
        return;
    }
    std::vector<Statement> statements = std::move(pending_);
    pending_.clear();
    page_.evaluate(compose(std::move(statements)));
}

// Statements bound to a page token run inside a test for it, so a statement that arrives
// after its page has gone (the page view already shows the next document) does nothing.
std::string StatementBatcher::compose(std::vector<Statement> statements) {
    if (statements.empty()) {
        return {};
    }
    if (statements.size() == 1 && statements.front().pageToken.empty()) {
        return std::move(statements.front().text);
    }
    size_t total = 0;
    for (const Statement& statement : statements) {
        total += statement.text.size() + 96;
    }
    std::string script;
    script.reserve(total);
    const bool alone = statements.size() == 1;
    std::string openToken;
    bool open = false;
    for (const Statement& statement : statements) {
        if (open && statement.pageToken != openToken) {
            script += "}\n";
            open = false;
        }
        if (!open && !statement.pageToken.empty()) {
            script += "if(window.__uexPageToken==='";
            script += statement.pageToken;
            script += "'){\n";
            openToken = statement.pageToken;
            open = true;
        }
        if (alone) {
            // A statement sent alone keeps its exception uncaught.
            script += statement.text;
            script += "\n";
        } else {
            // Each statement keeps its own exception scope, as if it had been sent alone;
            // an exception still reaches the page's console.
            script += "try{";
            script += statement.text;
            script += "\n}catch(e){setTimeout(function(){throw e;});}\n";
        }
    }
    if (open) {
        script += "}\n";
    }
    return script;
}

}  // namespace tessera
