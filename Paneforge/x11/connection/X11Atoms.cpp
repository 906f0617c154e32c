// X11Atoms: interns the atom table in one batch; no other request is made here.
#include "x11/connection/X11Atoms.h"

#include "x11/connection/XcbReply.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array kNames = {
#define PANEFORGE_ATOM_NAME(name) #name,
    PANEFORGE_X11_ATOMS(PANEFORGE_ATOM_NAME)
#undef PANEFORGE_ATOM_NAME
};

// The fields in table order, so the loop below needs no second list.
std::array<xcb_atom_t X11Atoms::*, kNames.size()> fields() {
    return {
#define PANEFORGE_ATOM_MEMBER(name) &X11Atoms::name,
        PANEFORGE_X11_ATOMS(PANEFORGE_ATOM_MEMBER)
#undef PANEFORGE_ATOM_MEMBER
    };
}

} // namespace

X11Atoms X11Atoms::intern(xcb_connection_t* connection) {
    std::array<XcbReply<xcb_intern_atom_reply_t>, kNames.size()> replies;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        replies[i] = XcbReply<xcb_intern_atom_reply_t>(
            connection, xcb_intern_atom(connection, 0,
                                        static_cast<uint16_t>(std::strlen(kNames[i])), kNames[i]));
    }
    X11Atoms atoms;
    const auto members = fields();
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (const auto* reply = replies[i].get())
            atoms.*members[i] = reply->atom;
    }
    return atoms;
}

std::string_view X11Atoms::nameOf(xcb_atom_t atom) const {
    const auto members = fields();
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (this->*members[i] == atom)
            return kNames[i];
    }
    return {};
}
