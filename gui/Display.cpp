/*
 * Finds out whether a window could be opened by making a trial connection to the display server.
 * DisplayAvailable gets the platform names from PlatformCandidates and asks PlatformReachable
 * about each until one succeeds. For X11 and Wayland that loads the client library, connects and
 * disconnects at once, so nothing stays open afterwards.
 */
#include "Display.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

namespace {

std::string Environment(const char* name)
{
    // getenv returns null for an unset variable, from which no std::string may be built; callers
    // see unset and empty alike.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The platform names Qt would try, in order: "-platform name" on the command
// line, QT_QPA_PLATFORM ("a;b" tries a then b), or the session's default.
std::vector<std::string> PlatformCandidates(int argc, const char* const* argv)
{
    std::string requested;
    // The bound i + 1 < argc makes sure a name follows the option. When it is given twice, the
    // later one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            requested = argv[i + 1];
    if (requested.empty())
        requested = Environment("QT_QPA_PLATFORM");
    // A Wayland session has xcb as its second choice, so a reachable X server is enough there.
    if (requested.empty())
        requested = Environment("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";

    std::vector<std::string> names;
    std::string_view rest = requested;
    // "wayland;xcb:opt" yields "wayland" and then "xcb"; empty entries, as in "a;;b", are skipped.
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        entry = entry.substr(0, entry.find(':')); // "name:options"
        if (!entry.empty())
            names.emplace_back(entry);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return names;
}

// Opens a client library of the window system at run time, so that programs
// link no X11 or Wayland library of their own.
class ClientLibrary {
public:
    // A missing library leaves a null handle; Symbol then returns null and the caller reports the
    // display as unreachable.
    explicit ClientLibrary(const char* name) : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~ClientLibrary()
    {
        if (handle_)
            dlclose(handle_);
    }
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    // Function is a plain function type and must match the C signature of the symbol, since the
    // cast checks nothing.
    template <class Function>
    Function* Symbol(const char* name) const
    {
        return handle_ ? reinterpret_cast<Function*>(dlsym(handle_, name)) : nullptr;
    }

private:
    void* handle_;
};

bool XServerReachable()
{
    if (Environment("DISPLAY").empty())
        return false;
    ClientLibrary xcb("libxcb.so.1");
    auto connect = xcb.Symbol<void*(const char*, int*)>("xcb_connect");
    auto hasError = xcb.Symbol<int(void*)>("xcb_connection_has_error");
    auto disconnect = xcb.Symbol<void(void*)>("xcb_disconnect");
    if (!connect || !hasError || !disconnect)
        return false;
    // A null display name makes xcb use DISPLAY.
    void* connection = connect(nullptr, nullptr);
    // xcb_connect returns an object even when the connection fails, so the error has to be asked
    // for, and the object released in both cases.
    const bool reachable = connection && hasError(connection) == 0;
    if (connection)
        disconnect(connection);
    return reachable;
}

bool WaylandCompositorReachable()
{
    if (Environment("WAYLAND_DISPLAY").empty())
        return false;
    ClientLibrary wayland("libwayland-client.so.0");
    auto connect = wayland.Symbol<void*(const char*)>("wl_display_connect");
    auto disconnect = wayland.Symbol<void(void*)>("wl_display_disconnect");
    if (!connect || !disconnect)
        return false;
    // Null stands for the display named by WAYLAND_DISPLAY. Failure gives a null pointer here, so
    // no separate error query is needed.
    void* display = connect(nullptr);
    if (display)
        disconnect(display);
    return display != nullptr;
}

bool PlatformReachable(const std::string& name)
{
    if (name == "xcb")
        return XServerReachable();
    // The prefix also covers variants such as "wayland-egl".
    if (name.starts_with("wayland"))
        return WaylandCompositorReachable();
    return true; // offscreen, minimal, vnc, linuxfb, eglfs: Qt needs no display server for these
}

} // namespace

bool DisplayAvailable(int argc, const char* const* argv)
{
    for (const std::string& name : PlatformCandidates(argc, argv))
        if (PlatformReachable(name))
            return true;
    return false;
}

void ReportNoDisplay(const char* program)
{
    std::fprintf(stderr,
                 "%s: no display available. This program needs a window system: set DISPLAY to a "
                 "reachable X server (or QT_QPA_PLATFORM=offscreen for a run without windows).\n",
                 program);
    std::fflush(stderr);
}

} // namespace gui
