// FormRequest: the exact wire form of a form-encoded service request; adds no header, no
// authentication and no parameter of its own.
#pragma once

#include "logic/ports/HttpClient.h"
#include "logic/support/Expected.h"

#include <string>

struct FormRequest {
    static constexpr const char* kFormContentType =
        "application/x-www-form-urlencoded; charset=utf-8";

    std::string method;      // "GET" or "POST"
    std::string url;         // the address, with the encoded parameters as its query for GET
    std::string body;        // the encoded parameters for POST, empty for GET
    std::string contentType; // set for POST only

    // Fails when the address may not be used (see ServiceAddress::check).
    static Expected<FormRequest> build(HttpMethod method, const std::string& address,
                                       const FormParameters& parameters);
};
