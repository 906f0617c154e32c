// ScriptedHttpClient: records every request and lets the test answer each one when it likes,
// as the real client would, later and on the same thread.
#pragma once

#include "logic/ports/HttpClient.h"

#include <cassert>
#include <deque>
#include <string>
#include <vector>

class ScriptedHttpClient : public HttpClient {
public:
    struct Request {
        HttpMethod method;
        std::string address;
        FormParameters parameters;
    };

    void send(HttpMethod method, const std::string& address, const FormParameters& parameters,
              HttpReplyHandler handler) override {
        requests.push_back({method, address, parameters});
        outstanding.push_back(std::move(handler));
    }

    // Answers the oldest unanswered request.
    void answer(HttpReply reply) {
        assert(!outstanding.empty());
        HttpReplyHandler handler = std::move(outstanding.front());
        outstanding.pop_front();
        handler(std::move(reply));
    }
    void answerJson(const std::string& body) { answer(nlohmann::json::parse(body)); }
    void fail(const std::string& description) { answer(Error{description}); }

    std::vector<Request> requests;
    std::deque<HttpReplyHandler> outstanding;
};
