/*
 * Speaks plain xcb to the X server: it finds a server, makes the host's window on it, watches that
 * window and asks windows to close. A connection starts in connect, is held by a DisplayConnection
 * and then moves into a HostWindow, so it has one owner at a time and is closed once. From then on
 * readEvents takes the events off the queue and turns them into the flags in
 * HostWindow::Connection, which closeRequested and takeNewSize report. Requests are only buffered
 * by xcb, so the code ends a series of them with a flush or with a request whose reply it waits
 * for.
 */
#include "hostwindow.h"

#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace KtPlatform {

namespace {

// Waits for a reply, so each call costs a round trip and also sends what was buffered before it.
// The 0 makes the server create an atom that does not exist yet; XCB_ATOM_NONE therefore means
// that the request itself failed.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void setText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t type, const std::string& text)
{
    // Format 8 makes the length a count of bytes; no terminating zero is sent. The request stays
    // buffered until the caller flushes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        uint32_t(text.size()), text.data());
}

// Whether the display names a server on this machine whose socket is there, as a server that
// runs (or one that was killed) leaves it.
bool localSocketThere(const char* display)
{
    const std::string path = localDisplaySocket(display);
    struct stat socket {};
    // An empty path (a server elsewhere, or a name that does not parse) counts as no socket, so
    // connect does not retry such a display.
    return !path.empty() && ::stat(path.c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode);
}

// A connection that the server answers: a server that resets takes a connection into its old
// generation and closes it before any request is answered.
xcb_connection_t* answeringConnection(int* screenNumber)
{
    // xcb_connect reports failure through an error state, not through null, so the result has to
    // be asked with xcb_connection_has_error.
    xcb_connection_t* connection = xcb_connect(nullptr, screenNumber);
    // The focus itself does not matter: waiting for a reply is what brings out a connection that
    // was accepted and then closed, which the second check sees.
    if (!xcb_connection_has_error(connection))
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!xcb_connection_has_error(connection))
        return connection;
    // A connection in error still owns memory, which only xcb_disconnect releases.
    xcb_disconnect(connection);
    return nullptr;
}

// A connection to the display that DISPLAY names; null with the reason when there is none. A
// server whose socket is there but that refuses (a bare server resets when its last client
// leaves, and refuses meanwhile) is tried again until `retryLimit` has passed.
xcb_connection_t* connect(int* screenNumber, std::string* why,
                          std::chrono::milliseconds retryLimit = {},
                          const std::function<void(const std::string&)>& retrying = {})
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (why)
            *why = "no display (DISPLAY is not set)";
        return nullptr;
    }
    constexpr std::chrono::milliseconds kRetryInterval{50};
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    // The attempt comes before the look at the clock, so a limit of zero still gives one attempt
    // and no sleep.
    for (;;) {
        if (xcb_connection_t* connection = answeringConnection(screenNumber))
            return connection;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Looked at anew in each round: if the socket disappears during the retries, the loop ends
        // without using up the limit.
        const bool socketThere = localSocketThere(display);
        if (!socketThere || waited >= retryLimit) {
            if (why)
                *why = std::string("cannot open display ") + display
                    + (socketThere ? ": its X server refuses connections (tried for "
                               + std::to_string(waited.count()) + " ms)"
                                   : ": no X server answers there");
            return nullptr;
        }
        // The exchange marks the first refusal as told even when there is no callback, so
        // `retrying` runs at most once.
        if (!std::exchange(told, true) && retrying)
            retrying(std::string("display ") + display + ": its X server refuses the connection (it"
                     " may be resetting); trying again for up to "
                     + std::to_string(retryLimit.count()) + " ms");
        // The last sleep is cut to what is left: with a limit of 120 ms and 100 ms waited it
        // sleeps 20 ms, not 50, and one more attempt follows. The difference is positive, because
        // the check above has returned otherwise.
        std::this_thread::sleep_for(std::min(kRetryInterval, retryLimit - waited));
    }
}

// Asks a window to close as a window manager does: WM_DELETE_WINDOW of its protocols.
void sendDeleteWindow(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = internAtom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = internAtom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected. Nothing is flushed here; the caller must do so
    // or wait for a reply.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
}

// Lists direct children only, and gives an empty list when the query fails, for example because
// the window has gone meanwhile. The ids are copied because xcb's list lies inside the reply that
// is freed.
std::vector<xcb_window_t> childrenOf(xcb_connection_t* connection, xcb_window_t window)
{
    std::vector<xcb_window_t> children;
    if (xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)) {
        const xcb_window_t* first = xcb_query_tree_children(tree);
        children.assign(first, first + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return children;
}

// Whether the window's property holds the atom (a list of atoms, such as _NET_WM_STATE).
bool hasAtom(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t atom)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64),
        nullptr);
    bool found = false;
    // A property that is not set comes back with format 0. The request reads at most 64 units of
    // 32 bits, so atoms after the 64th are not seen.
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes are 3 atoms.
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, atom) != atoms + count;
    }
    std::free(reply);
    return found;
}

// A mapped modal window (a dialog that waits for an answer) of this process.
bool isOwnModalWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom,
                      xcb_atom_t stateAtom, xcb_atom_t modalAtom)
{
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // Viewable means that the window and its ancestors are mapped. Override-redirect windows, such
    // as menus, are left out because a window manager does not manage them.
    const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
        && !attributes->override_redirect;
    std::free(attributes);
    if (!mapped || !hasAtom(connection, window, stateAtom, modalAtom))
        return false;
    xcb_get_property_reply_t* pid = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    // The length check comes first: a window without the property gives a reply with no value to
    // read.
    const bool own = pid && xcb_get_property_value_length(pid) == 4
        && *static_cast<const uint32_t*>(xcb_get_property_value(pid)) == uint32_t(getpid());
    std::free(pid);
    return own;
}

} // namespace

// ":5" and ":5.1" both give the socket of server 5, as the screen does not matter here;
// "otherhost:0" gives an empty string, and so does a null or malformed name.
std::string localDisplaySocket(const char* display)
{
    char* host = nullptr;
    int number = 0;
    if (!display || !xcb_parse_display(display, &host, &number, nullptr))
        return {};
    const bool local = !host || !*host || std::strcmp(host, "unix") == 0;
    // The parser allocates the host name, so it is freed here, after the comparison that reads it.
    std::free(host);
    return local ? "/tmp/.X11-unix/X" + std::to_string(number) : std::string();
}

DisplayConnection::DisplayConnection(xcb_connection_t* connection, int screenNumber)
    : m_connection(connection), m_screenNumber(screenNumber)
{
}

DisplayConnection::~DisplayConnection()
{
    // Null once HostWindow::open has taken the connection over; it must not be closed a second
    // time here.
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Needs the connection, so it has to be called before HostWindow::open takes it away.
void DisplayConnection::giveTheKeyboardToThePointerIfNowhere()
{
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    // XCB_NONE means that no window has the keyboard; it differs from
    // XCB_INPUT_FOCUS_POINTER_ROOT, where keys follow the pointer.
    if (focus && focus->focus == XCB_NONE) {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        // The round trip after which the server has it.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                            nullptr));
    }
    std::free(focus);
}

std::unique_ptr<DisplayConnection> DisplayConnection::open(
    std::string* why, std::chrono::milliseconds retryLimit,
    const std::function<void(const std::string&)>& retrying)
{
    int screenNumber = 0;
    xcb_connection_t* connection = connect(&screenNumber, why, retryLimit, retrying);
    if (!connection)
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<DisplayConnection>(new DisplayConnection(connection, screenNumber));
}

// The state behind a HostWindow. A `window` of 0 means there is none (not made yet, or destroyed),
// and the methods that send requests about it check for that. `closing` is never reset once set.
// `width` and `height` are the last size known, and `resized` says that takeNewSize has yet to
// report it.
struct HostWindow::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
    bool closing = false;
    int width = 0;
    int height = 0;
    bool resized = false;

    ~Connection()
    {
        if (!connection)
            return;
        // When the window is closing it may no longer exist, so no destroy request is sent; the
        // server removes what is left of a client's windows when its connection ends.
        if (window && !closing)
            xcb_destroy_window(connection, window);
        // Sends the buffered destroy request before the connection goes.
        xcb_flush(connection);
        xcb_disconnect(connection);
    }
};

HostWindow::HostWindow(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

// Defaulted here and not in the header, because the unique_ptr can delete a Connection only where
// that type is complete.
HostWindow::~HostWindow() = default;

// Needs a non-null `display` and uses it up even on failure: each null return destroys `state`,
// which closes the connection, so another attempt needs a new DisplayConnection.
std::unique_ptr<HostWindow> HostWindow::open(std::unique_ptr<DisplayConnection> display,
                                             const std::string& title, int width, int height,
                                             std::string* why)
{
    const int screenNumber = display->m_screenNumber;
    auto state = std::make_unique<Connection>();
    state->connection = std::exchange(display->m_connection, nullptr);
    xcb_connection_t* connection = state->connection;
    // A connection that has broken (the server gone) has no setup any more.
    if (xcb_connection_has_error(connection)) {
        if (why)
            *why = "the connection to the X server has broken";
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen that the display name chose. With one screen and number 1, one step
    // leaves `rem` at 0, which is the error below.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        if (why)
            *why = "the X server has no screen " + std::to_string(screenNumber);
        return nullptr;
    }
    const xcb_screen_t* screen = screens.data;

    state->window = xcb_generate_id(connection);
    state->width = width;
    state->height = height;
    // The values must stand in the order of their mask bits, the background before the event mask.
    // Structure events bring the destroy and configure notices that readEvents handles; client
    // messages come without being selected.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // X carries the size in 16 bits and rejects zero, so width and height must lie between 1 and
    // 65535.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, state->window, screen->root, 0, 0,
                      uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    setText(connection, state->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    setText(connection, state->window, internAtom(connection, "_NET_WM_NAME"),
            internAtom(connection, "UTF8_STRING"), title);
    // Instance and class, each zero-terminated.
    const std::string windowClass("kt5_7_host\0Kt5_7_host\0", 22);
    // The explicit length of 22 is twice ten characters and a zero; without it the string would
    // end at the first zero and lose the class.
    setText(connection, state->window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, windowClass);
    state->protocols = internAtom(connection, "WM_PROTOCOLS");
    state->deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
    // Announces that the window understands WM_DELETE_WINDOW; a window manager then sends that
    // message where it would otherwise cut the client off.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, state->window, state->protocols,
                        XCB_ATOM_ATOM, 32, 1, &state->deleteWindow);
    // Mapped after the properties are set, so that a window manager finds the title, class and
    // protocols when it first handles the window.
    xcb_map_window(connection, state->window);
    xcb_flush(connection);
    if (xcb_connection_has_error(connection)) {
        if (why)
            *why = "the X server refused the window";
        return nullptr;
    }
    return std::unique_ptr<HostWindow>(new HostWindow(std::move(state)));
}

// Gives 0 after readEvents has seen the window destroyed.
WindowRef HostWindow::id() const
{
    return WindowRef(m_connection->window);
}

// Empties the queue without blocking. Both closeRequested and takeNewSize call it, and neither
// loses what the other's call read, because the results stay in the flags.
void HostWindow::readEvents()
{
    Connection& state = *m_connection;
    if (xcb_connection_has_error(state.connection)) {
        state.closing = true;
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(state.connection)) {
        // The top bit marks an event sent by a client through xcb_send_event, as close requests
        // are: 161 becomes 33, XCB_CLIENT_MESSAGE. Errors arrive here with type 0 and fall to the
        // default.
        switch (event->response_type & 0x7F) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->window == state.window && message->type == state.protocols
                && message->format == 32 && message->data.data32[0] == state.deleteWindow)
                state.closing = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == state.window) {
                state.closing = true;
                // Forgets the id, so that later calls send no request for a window that no longer
                // exists.
                state.window = 0;
            }
            break;
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            // A move sends this event too, so only a size that differs from the last known one
            // counts.
            if (configure->window == state.window
                && (configure->width != state.width || configure->height != state.height)) {
                state.width = configure->width;
                state.height = configure->height;
                state.resized = true;
            }
            break;
        }
        default:
            break;
        }
        // xcb hands over each event as allocated memory that the caller frees.
        std::free(event);
    }
}

bool HostWindow::closeRequested()
{
    readEvents();
    return m_connection->closing;
}

// Asks the server each time and counts direct children only; a failed query counts as no children.
bool HostWindow::hasChildren() const
{
    const Connection& state = *m_connection;
    if (!state.window || xcb_connection_has_error(state.connection))
        return false;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(state.connection, xcb_query_tree(state.connection, state.window), nullptr);
    const bool children = tree && tree->children_len > 0;
    std::free(tree);
    return children;
}

// Several changes between two calls give one report with the latest size: 800x600 to 900x600 and
// back still returns true, with 800x600. The size passed to open is not reported by itself. On
// false the outputs are left untouched.
bool HostWindow::takeNewSize(int* width, int* height)
{
    readEvents();
    if (!m_connection->resized)
        return false;
    m_connection->resized = false;
    *width = m_connection->width;
    *height = m_connection->height;
    return true;
}

bool HostWindow::resize(int width, int height, std::string* why)
{
    Connection& state = *m_connection;
    if (!state.window || xcb_connection_has_error(state.connection)) {
        if (why)
            *why = "the host's window is gone";
        return false;
    }
    const uint32_t size[] = {uint32_t(width), uint32_t(height)};
    // The stored size is deliberately left alone: readEvents compares the server's notice with it,
    // and if it were updated here the notice would show no change and takeNewSize would stay
    // silent. True means that the request was sent, not that the size was granted.
    xcb_configure_window(state.connection, state.window,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(state.connection);
    return true;
}

int HostWindow::closeModalWindowsOfProcess()
{
    Connection& state = *m_connection;
    if (!state.window || xcb_connection_has_error(state.connection))
        return 0;
    // Asked only for the root, which the reply names for whatever window is queried.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
        state.connection, xcb_query_tree(state.connection, state.window), nullptr);
    if (!tree)
        return 0;
    const xcb_window_t root = tree->root;
    std::free(tree);
    // Interned once before the loops, which saves three round trips for each window looked at.
    const xcb_atom_t pidAtom = internAtom(state.connection, "_NET_WM_PID");
    const xcb_atom_t stateAtom = internAtom(state.connection, "_NET_WM_STATE");
    const xcb_atom_t modalAtom = internAtom(state.connection, "_NET_WM_STATE_MODAL");
    int asked = 0;
    // Top-level windows are children of the root, or under a window manager of its frames.
    for (const xcb_window_t top : childrenOf(state.connection, root)) {
        // Looks at the top-level window and one level below it: without a window manager the
        // dialog is `top` itself, with one it is usually the child of a frame.
        std::vector<xcb_window_t> candidates{top};
        for (const xcb_window_t inner : childrenOf(state.connection, top))
            candidates.push_back(inner);
        for (const xcb_window_t window : candidates) {
            // The host's own window is skipped, so this cannot ask the host to close. A window
            // that vanishes during the walk gives no replies and is passed over.
            if (window == state.window
                || !isOwnModalWindow(state.connection, window, pidAtom, stateAtom, modalAtom))
                continue;
            sendDeleteWindow(state.connection, window);
            ++asked;
        }
    }
    // The messages are still buffered until here. The count says how many windows were asked, not
    // how many closed.
    xcb_flush(state.connection);
    return asked;
}

// Works from any process, over a short-lived connection of its own. No retry limit is passed, so a
// server that refuses is an immediate failure.
bool HostWindow::requestClose(WindowRef window, std::string* why)
{
    int screenNumber = 0;
    xcb_connection_t* connection = connect(&screenNumber, why);
    if (!connection)
        return false;
    // Sent before it is known whether the window exists: for an unknown id the server only answers
    // with an error, and the geometry query below then has no reply.
    sendDeleteWindow(connection, xcb_window_t(window));
    // The reply is the round trip after which the server has the message; it also tells
    // whether there is such a window.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(window)), nullptr);
    const bool known = geometry != nullptr;
    std::free(geometry);
    // Disconnects only after the reply, since a message still in the buffer would be lost with the
    // connection.
    xcb_disconnect(connection);
    if (!known && why)
        *why = "there is no window " + std::to_string(window);
    return known;
}

} // namespace KtPlatform
