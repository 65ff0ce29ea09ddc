// Start-up of the client side by side with a bare Qt window (bench_bare_window:
// a QApplication and a QLabel), under one X server: the time from exec to the
// program's first window being mapped, and to its first frame being drawn in it,
// and the resident memory 2 s later. The first frame is what the user sees: a Qt
// window maps before it has drawn anything, and the bare label sets up the
// system's fonts only after its map, where the client does so before. The rounds
// alternate which program goes first; one round before them only warms the
// caches. Prints the medians and the client's ratios to the bare window.
// Usage: bench_start CLIENT BARE_WINDOW [ROUNDS, default 9]   (bench/start runs it under Xvfb)

#include <xcb/damage.h>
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
    double mappedMilliseconds = 0;
    double drawnMilliseconds = 0;
    double residentMB = 0;
};

struct Shown {
    Clock::time_point mapped;
    Clock::time_point drawn;
};

class Display {
public:
    Display()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // Every top-level window that gets created or mapped is reported.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (atom)
            m_pidAtom = atom->atom;
        std::free(atom);
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (damage && damage->present) {
            std::free(xcb_damage_query_version_reply(
                m_connection, xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
                nullptr));
            m_damageEvent = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
        }
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool usable() const
    {
        return !xcb_connection_has_error(m_connection) && m_pidAtom != XCB_ATOM_NONE && m_damageEvent != 0;
    }

    // Waits until process `pid` maps a top-level window and draws into it; none on a
    // timeout or when the process ends first.
    std::optional<Shown> waitForWindowOf(pid_t pid, Clock::time_point deadline)
    {
        std::optional<Clock::time_point> mapped;
        std::optional<Shown> shown;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!shown && Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY)
                    watchDrawing(reinterpret_cast<xcb_create_notify_event_t *>(event)->window);
                else if (type == XCB_MAP_NOTIFY && ownerOf(reinterpret_cast<xcb_map_notify_event_t *>(event)->window) == pid)
                    mapped = Clock::now();
                else if (type == m_damageEvent && mapped && !shown
                         && ownerOf(reinterpret_cast<xcb_damage_notify_event_t *>(event)->drawable) == pid)
                    shown = Shown{*mapped, Clock::now()};
                std::free(event);
            }
            if (shown || xcb_connection_has_error(m_connection) || ::waitpid(pid, nullptr, WNOHANG) == pid)
                break;
            ::poll(&descriptor, 1, 100);
        }
        forgetDrawing();
        return shown;
    }

private:
    // From its creation, before the program can draw anything into it.
    void watchDrawing(xcb_window_t window)
    {
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
        m_damages.push_back(damage);
    }

    void forgetDrawing()
    {
        for (const xcb_damage_damage_t damage : m_damages)
            xcb_damage_destroy(m_connection, damage);
        m_damages.clear();
        xcb_flush(m_connection);
    }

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
    uint8_t m_damageEvent = 0;
    std::vector<xcb_damage_damage_t> m_damages;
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
    if (const std::optional<Shown> shown = display.waitForWindowOf(pid, start + mapTimeout)) {
        const auto since = [&](Clock::time_point moment) {
            return std::chrono::duration<double, std::milli>(moment - start).count();
        };
        ::usleep(unsigned(std::chrono::microseconds(settleTime).count()));
        sample = Sample{since(shown->mapped), since(shown->drawn), residentMB(pid)};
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
        std::fprintf(stderr, "no X server with the DAMAGE extension to start the windows on (DISPLAY=%s)\n",
                     std::getenv("DISPLAY"));
        return 1;
    }
    const char *const programs[] = {argv[1], argv[2]};
    std::vector<double> mapped[2];
    std::vector<double> drawn[2];
    std::vector<double> memory[2];
    for (int round = -1; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2 == 0 ? 0 : 1;
            const std::optional<Sample> sample = run(display, programs[which]);
            if (!sample) {
                std::fprintf(stderr, "%s drew no window within %lld s\n", programs[which],
                             static_cast<long long>(mapTimeout.count()));
                return 1;
            }
            if (round >= 0) {
                mapped[which].push_back(sample->mappedMilliseconds);
                drawn[which].push_back(sample->drawnMilliseconds);
                memory[which].push_back(sample->residentMB);
            }
        }
    }
    const auto report = [rounds](const char *what, const std::vector<double> *values, const char *unit,
                                 const char *target) {
        const double client = median(values[0]);
        const double bare = median(values[1]);
        std::printf("%s (median of %d): client %.1f %s, bare window %.1f %s, ratio %.2f%s\n", what, rounds, client,
                    unit, bare, unit, client / bare, target);
    };
    report("exec to first frame drawn", drawn, "ms", " (target <= 1.15)");
    report("exec to first window mapped", mapped, "ms", "");
    report("resident memory 2 s later", memory, "MB", " (target <= 1.3)");
    return 0;
}
