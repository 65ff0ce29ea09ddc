// Start-up of the client side by side with a bare Qt window (bench_bare_window:
// a QApplication and a QLabel), under one X server: the time from exec to the
// program's first window being mapped, and the resident memory 2 s later. The
// rounds alternate which program goes first; one round before them only warms
// the caches. Prints the medians and the client's ratios to the bare window.
// Usage: bench_start CLIENT BARE_WINDOW [ROUNDS, default 9]   (bench/start runs it under Xvfb)

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto mapTimeout = std::chrono::seconds(30);
constexpr auto settleTime = std::chrono::seconds(2);

struct Sample {
    double milliseconds = 0;
    double residentMB = 0;
};

class Display {
public:
    Display()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // Every top-level window that gets mapped is reported.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (atom)
            m_pidAtom = atom->atom;
        std::free(atom);
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool usable() const { return !xcb_connection_has_error(m_connection) && m_pidAtom != XCB_ATOM_NONE; }

    // Waits until process `pid` maps a top-level window; false on a timeout or
    // when the process ends first.
    bool waitForWindowOf(pid_t pid, Clock::time_point deadline)
    {
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                                    && ownerOf(reinterpret_cast<xcb_map_notify_event_t *>(event)->window) == pid;
                std::free(event);
                if (mapped)
                    return true;
            }
            if (xcb_connection_has_error(m_connection) || ::waitpid(pid, nullptr, WNOHANG) == pid)
                return false;
            ::poll(&descriptor, 1, 100);
        }
        return false;
    }

private:
    pid_t ownerOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t owner = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            owner = pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply)));
        std::free(reply);
        return owner;
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

double residentMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    }
    return 0;
}

std::optional<Sample> run(Display &display, const char *program)
{
    char *const arguments[] = {const_cast<char *>(program), nullptr};
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    if (::posix_spawn(&pid, program, nullptr, nullptr, arguments, environ) != 0)
        return std::nullopt;
    std::optional<Sample> sample;
    if (display.waitForWindowOf(pid, start + mapTimeout)) {
        const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ::usleep(unsigned(std::chrono::microseconds(settleTime).count()));
        sample = Sample{milliseconds, residentMB(pid)};
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CLIENT BARE_WINDOW [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
    Display display;
    if (!display.usable()) {
        std::fprintf(stderr, "no X server to start the windows on (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 1;
    }
    const char *const programs[] = {argv[1], argv[2]};
    std::vector<double> times[2];
    std::vector<double> memory[2];
    for (int round = -1; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2 == 0 ? 0 : 1;
            const std::optional<Sample> sample = run(display, programs[which]);
            if (!sample) {
                std::fprintf(stderr, "%s showed no window within %lld s\n", programs[which],
                             static_cast<long long>(mapTimeout.count()));
                return 1;
            }
            if (round >= 0) {
                times[which].push_back(sample->milliseconds);
                memory[which].push_back(sample->residentMB);
            }
        }
    }
    const double clientTime = median(times[0]);
    const double bareTime = median(times[1]);
    const double clientMemory = median(memory[0]);
    const double bareMemory = median(memory[1]);
    std::printf(
        "exec to first window (median of %d): client %.0f ms, bare window %.0f ms, ratio %.2f (target <= 1.15)\n",
        rounds, clientTime, bareTime, clientTime / bareTime);
    std::printf("resident memory %lld s later (median): client %.1f MB, bare window %.1f MB, ratio %.2f "
                "(target <= 1.3)\n",
                static_cast<long long>(settleTime.count()), clientMemory, bareMemory, clientMemory / bareMemory);
    return 0;
}
