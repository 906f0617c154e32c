// HttpClient: sends one form-encoded request and hands its parsed JSON reply (or an error) to a
// handler on the main thread, exactly once. It never retries and never interprets the reply.
#pragma once

#include "logic/support/Expected.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

enum class HttpMethod { get, post };

// A std::map keeps the keys in ascending order, which is the order they go on the wire.
using FormParameters = std::map<std::string, std::string>;
// Any top-level JSON value, or why there is none (transport failure, empty body, not JSON).
using HttpReply = Expected<nlohmann::json>;
using HttpReplyHandler = std::function<void(HttpReply)>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // GET puts the encoded parameters in the query, POST in the body. Returns at once; the
    // handler runs later, never from inside send().
    virtual void send(HttpMethod method, const std::string& address,
                      const FormParameters& parameters, HttpReplyHandler handler) = 0;
};
