// FormRequest: GET carries the form in the query, POST in the body.
#include "logic/services/FormRequest.h"

#include "logic/services/FormEncoding.h"
#include "logic/services/ServiceAddress.h"

Expected<FormRequest> FormRequest::build(HttpMethod method, const std::string& address,
                                         const FormParameters& parameters) {
    Expected<std::string> checked = ServiceAddress::check(address);
    if (!checked)
        return checked.error();
    const std::string form = FormEncoding::encode(parameters);
    FormRequest request;
    if (method == HttpMethod::get) {
        request.method = "GET";
        request.url = checked.value();
        if (!form.empty())
            request.url += (request.url.find('?') == std::string::npos ? '?' : '&') + form;
    } else {
        request.method = "POST";
        request.url = checked.value();
        request.body = form;
        request.contentType = kFormContentType;
    }
    return request;
}
