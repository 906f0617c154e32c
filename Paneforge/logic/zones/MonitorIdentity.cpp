// MonitorIdentity: the name shown in lists and in `--layouts`.
#include "logic/zones/MonitorIdentity.h"

std::string MonitorIdentity::description() const {
    std::string product = make;
    if (!model.empty())
        product += (product.empty() ? "" : " ") + model;
    if (product.empty())
        return connector.empty() ? std::string("unknown monitor") : connector;
    if (connector.empty())
        return product;
    return connector + " (" + product + ")";
}
