#include "platform/window_frame.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tollwick {
namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kFunctionMinimise = 1u << 3;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorBorder = 1u << 1;
constexpr std::uint32_t kDecorTitle = 1u << 3;
constexpr std::uint32_t kDecorMenu = 1u << 4;
constexpr std::uint32_t kDecorMinimise = 1u << 5;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* c, std::string_view name) {
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

PropertyReply Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    return PropertyReply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr));
}

std::vector<std::uint32_t> Values32(const PropertyReply& reply) {
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

// The running window manager's name, from its check window (EWMH); empty when
// none says.
std::string WindowManagerName(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<std::uint32_t> fromRoot = Values32(Property(c, root, check, XCB_ATOM_WINDOW));
    if (fromRoot.size() != 1) return {};
    // The check window names itself, or it was left behind by an earlier one.
    const std::vector<std::uint32_t> fromSelf =
        Values32(Property(c, fromRoot[0], check, XCB_ATOM_WINDOW));
    if (fromSelf.size() != 1 || fromSelf[0] != fromRoot[0]) return {};
    const PropertyReply name =
        Property(c, fromRoot[0], Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"));
    if (!name || name->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(name.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(name.get()))};
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Openbox keeps a minimise button whatever the Motif hints say, and with it
// the maximise button beside it, except on toolbar windows: a dialog without
// minimise is typed a toolbar first, for Openbox only.
void TypeAsToolbar(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t typeName = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = Atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    std::vector<std::uint32_t> types = Values32(Property(c, window, typeName, XCB_ATOM_ATOM));
    if (!types.empty() && types.front() == toolbar) return;
    types.insert(types.begin(), toolbar);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, typeName, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(types.size()), types.data());
}

} // namespace

void RequestFixedFrame(void* connection, std::uint32_t window, bool minimise) {
    auto* c = static_cast<xcb_connection_t*>(connection);
    if (!c || window == XCB_WINDOW_NONE || xcb_connection_has_error(c)) return;
    // Moved and closed only; no resize handles and no maximise.
    const std::uint32_t hints[5] = {
        kHintsFunctions | kHintsDecorations,
        kFunctionMove | kFunctionClose | (minimise ? kFunctionMinimise : 0u),
        kDecorBorder | kDecorTitle | kDecorMenu | (minimise ? kDecorMinimise : 0u),
        0,
        0,
    };
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, hints);
    if (!minimise && WindowManagerName(c, RootOf(c, window)) == "Openbox") TypeAsToolbar(c, window);
    xcb_flush(c);
}

} // namespace tollwick
