/*
 * Runs the request for a fixed window frame against a private X server and reads the window's
 * properties back. The fixture starts the server, connects to it, and skips the test when no
 * server came up. A window manager is only pretended, by setting the properties through which one
 * announces itself, so the special treatment for Openbox can be checked without running it. All
 * requests and reads go over one connection, which the server handles in order, so a read sees the
 * writes made before it.
 */
#include "platform/window_frame.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tollwick {
namespace {

// An X server of the test's own, with no window manager.
class XServer {
public:
    // The server picks a free display number itself and writes it, ended by a newline, to the pipe
    // once it is ready. Reading that line therefore also waits for the start. If the program is
    // missing, the child exits, the pipe closes with nothing read, and display() stays empty.
    XServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            // The child passes on its end of the pipe by number; the descriptor stays open across
            // exec.
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "640x480x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has closed its copy of the write end by now. Otherwise the loop below would
        // wait forever when the child dies without writing.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    // The check matters, as kill with a pid of -1 would signal every process the user may signal.
    // The wait collects the child so that no zombie is left.
    ~XServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class WindowFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also skips the test body, but TearDown still runs, which is why it checks
        // c_ for null.
        if (server_.display().empty()) GTEST_SKIP() << "no Xvfb to run an X server";
        c_ = xcb_connect(server_.display().c_str(), nullptr);
        // xcb_connect returns an object even when it fails, so failure shows only in this call.
        ASSERT_EQ(xcb_connection_has_error(c_), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    void TearDown() override {
        if (c_) xcb_disconnect(c_);
    }

    // The 0 asks the server to create the atom if it does not exist yet, so a name gives a usable
    // atom even if nothing used it before.
    xcb_atom_t Atom(std::string_view name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }
    xcb_window_t NewWindow() {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 100, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }
    void Set32(xcb_window_t w, std::string_view name, xcb_atom_t type,
               std::vector<uint32_t> values) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom(name), type, 32,
                            static_cast<uint32_t>(values.size()), values.data());
    }
    // Asks for at most 64 values of 32 bits. A property that is not set comes back with format 0
    // and so gives an empty list. The length is in bytes, hence the division by 4.
    std::vector<uint32_t> Get32(xcb_window_t w, std::string_view name) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
    // A window manager's check window (EWMH) that gives its name.
    void PretendWindowManager(std::string_view name) {
        // The root and the check window both have to name the check window; the second entry shows
        // that the first is not left over from a manager that has gone.
        const xcb_window_t check = NewWindow();
        Set32(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
        Set32(check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, check, Atom("_NET_WM_NAME"),
                            Atom("UTF8_STRING"), 8, static_cast<uint32_t>(name.size()),
                            name.data());
    }

    // Outlives the connection: TearDown disconnects before the members are destroyed and the
    // server is stopped.
    XServer server_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

// _MOTIF_WM_HINTS bits: functions move 4, minimise 8, close 0x20; decorations
// border 2, title 8, menu 0x10, minimise 0x20. Resize and maximise never.
TEST_F(WindowFrame, AsksForNoResizeOrMaximiseAndMinimiseOnlyWhenTheWindowHasIt) {
    struct Case {
        const char* name;
        const char* windowManager; // "" for none
        bool minimise;
        // The first value, 3, marks the functions and decorations as given. A dialog then has move
        // and close, 4 + 0x20 = 0x24, and border, title and menu, 2 + 8 + 0x10 = 0x1a. Minimise
        // adds 8 to the first sum and 0x20 to the second, giving 0x2c and 0x3a.
        std::vector<uint32_t> motif;
        bool typedToolbar;
    };
    const std::vector<Case> cases = {
        {"a dialog", "", false, {3, 0x24, 0x1a, 0, 0}, false},
        {"the main window", "", true, {3, 0x2c, 0x3a, 0, 0}, false},
        {"a dialog under KWin", "KWin", false, {3, 0x24, 0x1a, 0, 0}, false},
        // Openbox shows minimise (and maximise beside it) on every dialog but
        // a toolbar.
        {"a dialog under Openbox", "Openbox", false, {3, 0x24, 0x1a, 0, 0}, true},
        {"the main window under Openbox", "Openbox", true, {3, 0x2c, 0x3a, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.windowManager) PretendWindowManager(c.windowManager);
        const xcb_window_t window = NewWindow();
        // As the toolkit leaves it: resize, move, close (and minimise).
        Set32(window, "_MOTIF_WM_HINTS", Atom("_MOTIF_WM_HINTS"), {3, 0x2e, 0x3e, 0, 0});
        const std::vector<uint32_t> dialogTypes = {Atom("_NET_WM_WINDOW_TYPE_DIALOG"),
                                                   Atom("_NET_WM_WINDOW_TYPE_NORMAL")};
        Set32(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, dialogTypes);

        RequestFixedFrame(c_, window, c.minimise);
        RequestFixedFrame(c_, window, c.minimise); // twice changes nothing more

        EXPECT_EQ(Get32(window, "_MOTIF_WM_HINTS"), c.motif);
        std::vector<uint32_t> types = dialogTypes;
        // The toolbar type goes in front because a window manager takes the first type in the list
        // that it knows. The second request must not insert it again.
        if (c.typedToolbar) types.insert(types.begin(), Atom("_NET_WM_WINDOW_TYPE_TOOLBAR"));
        EXPECT_EQ(Get32(window, "_NET_WM_WINDOW_TYPE"), types);
        // Takes the pretended manager away, so that a following case with an empty name really
        // runs without one.
        xcb_delete_property(c_, root_, Atom("_NET_SUPPORTING_WM_CHECK"));
    }
}

TEST_F(WindowFrame, AStaleCheckWindowNamesNoWindowManager) {
    // The root still points at a window that no longer says it is the check.
    PretendWindowManager("Openbox");
    // at() throws when the property is missing, which fails the test instead of reading past the
    // end.
    const xcb_window_t check = Get32(root_, "_NET_SUPPORTING_WM_CHECK").at(0);
    xcb_delete_property(c_, check, Atom("_NET_SUPPORTING_WM_CHECK"));
    const xcb_window_t window = NewWindow();
    RequestFixedFrame(c_, window, false);
    // The window was given no type, so an empty list shows that the toolbar type was not added on
    // the word of the stale entry.
    EXPECT_TRUE(Get32(window, "_NET_WM_WINDOW_TYPE").empty());
}

TEST(WindowFrameWithoutDisplay, ABrokenConnectionIsLeftAlone) {
    RequestFixedFrame(nullptr, 42, false);
    // A failed connection is not null but an object in an error state, so both kinds are tried. It
    // still has to be disconnected to be freed.
    xcb_connection_t* broken = xcb_connect(":65000", nullptr);
    RequestFixedFrame(broken, 42, false);
    xcb_disconnect(broken);
}

} // namespace
} // namespace tollwick
