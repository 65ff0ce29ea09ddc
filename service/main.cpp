// tarnix-local-service: a stand-in for the Tarnix service on 127.0.0.1.

#include "build_runner.h"
#include "http_util.h"
#include "service.h"
#include "shutdown_request.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <iostream>

namespace {

// Limits are in bytes. This one applies to every request that is not one of the two uploads named
// in installLimitsAndErrors.
constexpr size_t jsonBodyLimit = 1'000'000;
constexpr size_t uploadLimit = 500'000'000 + 1'000'000; // the archive and its multipart framing

// Yields none after printing a message when a number does not parse or is out of range. The
// temporary folder is passed in because its path may end up in the options, so it has to outlive
// this function.
std::optional<ServiceOptions> parseOptions(const QCoreApplication &application, QTemporaryDir &temporary)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("A stand-in for the Tarnix service, bound to 127.0.0.1.");
    parser.addHelpOption();
    parser.addOptions({
        {"port", "Port to listen on; 0 picks a free one.", "N", "0"},
        {"data", "Folder of the service's state; a fresh temporary folder by default.", "DIR"},
        {"speed", "Time factor of simulated builds (2 runs them twice as fast).", "F", "1"},
        {"seed", "Repeatable keys from seed S, for tests on a fresh data folder; random keys without it.", "S"},
        {"token-lifetime", "Lifetime of access tokens, in seconds.", "SECONDS", "3600"},
        {"link-lifetime", "Lifetime of signed IPA addresses, in seconds.", "SECONDS", "3600"},
        {"no-demo", "Start without the demo account and its data."},
        {"ssh-port",
         "Port of a local sshd that configuration builds hand out as their machine "
         "(its password comes from TARNIX_LOCAL_SSH_PASSWORD).",
         "N", "0"},
        {"ssh-host-key",
         "Fingerprint (SHA256:...) of a host key of that sshd, given with its connection details; repeatable.",
         "FINGERPRINT"},
        {"record-uploads", "Keep the parts of the last build start in last-build-upload.json (for tests)."},
        {"log-lines", "Every build's log stream sends N generated log lines and ends (for benchmarks).", "N", "0"},
    });
    // Handles --help and unknown options by ending the process itself, so the code below sees only
    // well-formed options.
    parser.process(application);

    ServiceOptions options;
    bool ok = true;
    // Each conversion overwrites ok, so its result is folded into allOk at once; one bad value
    // anywhere is enough to refuse the start.
    bool allOk = true;
    options.port = parser.value("port").toInt(&ok);
    allOk &= ok;
    options.speed = parser.value("speed").toDouble(&ok);
    // A factor of 0 would parse but is refused, as is a negative one.
    allOk &= ok && options.speed > 0;
    // The seed has no default text to parse, so without the option the field keeps its initial
    // value and the store draws random keys.
    if (parser.isSet("seed")) {
        options.seed = parser.value("seed").toUInt(&ok);
        allOk &= ok;
    }
    options.tokenLifetime = std::chrono::seconds(parser.value("token-lifetime").toLongLong(&ok));
    allOk &= ok;
    options.linkLifetime = std::chrono::seconds(parser.value("link-lifetime").toLongLong(&ok));
    allOk &= ok && options.linkLifetime.count() > 0;
    options.sshPort = parser.value("ssh-port").toInt(&ok);
    allOk &= ok;
    options.logLines = parser.value("log-lines").toLongLong(&ok);
    allOk &= ok && options.logLines >= 0;
    if (!allOk) {
        std::cerr << "Invalid option value; see --help.\n";
        return std::nullopt;
    }
    options.demo = !parser.isSet("no-demo");
    options.recordUploads = parser.isSet("record-uploads");
    options.dataFolder = parser.isSet("data") ? parser.value("data") : temporary.path();
    options.demoPassword = qEnvironmentVariable("TARNIX_DEMO_PASSWORD", "tarnix-demo");
    options.sshPassword = qEnvironmentVariable("TARNIX_LOCAL_SSH_PASSWORD");
    options.sshHostKeys = parser.values("ssh-host-key");
    return options;
}

// Sets the size limits, the JSON form of errors that no route answered, and the worker pool. main
// calls it before the server starts to listen.
void installLimitsAndErrors(httplib::Server &server)
{
    // The server knows a single limit, so it gets the larger one; the handler below applies the
    // smaller one by path.
    server.set_payload_max_length(uploadLimit);
    server.set_pre_routing_handler([](const httplib::Request &request, httplib::Response &response) {
        // Both the method and the exact path must match. A POST of 2,000,000 bytes to
        // /api/v1/builds/ goes on to its route, while the same size sent anywhere else is answered
        // with 413.
        const bool upload = request.method == "POST"
                            && (request.path == "/api/v1/builds/" || request.path == "/api/v1/developer-accounts/");
        const size_t length = std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10);
        if (length > (upload ? uploadLimit : jsonBodyLimit)) {
            Http::detail(response, 413, QStringLiteral("The request is too large."));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const httplib::Request &, httplib::Response &response) {
        // This handler also runs for errors a route has already answered; their text must not be
        // replaced by the general one.
        if (!response.body.empty())
            return;
        if (response.status == 404)
            return Http::notFound(response);
        Http::detail(response, response.status, QStringLiteral("The request could not be served."));
    });
    // The exception's own text is kept out of the answer.
    server.set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr) {
        Http::detail(response, 500, QStringLiteral("Internal error."));
    });
    // Event streams hold a worker each, so the pool is generous.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
}

} // namespace

// Exit codes: 2 for invalid options, 1 when the port cannot be bound, 0 after a requested stop.
int main(int argc, char *argv[])
{
    // Qt's regular expressions keep a compiled-code stack per thread, freed as the
    // thread ends; in a MinGW build that free crashes for the server's worker
    // threads at the end of the process. Matching here needs no compiled code.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("tarnix-local-service");

    ShutdownRequest shutdownRequest;
    // Declared before the service so that it is destroyed after it: by default the store's data
    // lies in this folder.
    QTemporaryDir temporary;
    const auto options = parseOptions(application, temporary);
    if (!options)
        return 2;

    Service service(*options);
    // A data folder with loaded state keeps it, and the demo records are not written over it.
    if (options->demo && !service.store.loaded())
        seedDemoData(service);
    installLimitsAndErrors(service.server);
    registerAccountRoutes(service);
    registerBuildRoutes(service);
    registerAppleRoutes(service);
    registerTeamRoutes(service);
    registerApiKeyRoutes(service);
    registerFeedRoutes(service);

    // Both ways end in one number: the port in use, or a value below 1 on failure. It is set
    // before listening begins, because address() builds its result from it.
    service.boundPort = options->port == 0
                            ? service.server.bind_to_any_port("127.0.0.1")
                            : (service.server.bind_to_port("127.0.0.1", options->port) ? options->port : -1);
    if (service.boundPort <= 0) {
        std::cerr << "Could not listen on 127.0.0.1:" << options->port << "\n";
        return 1;
    }
    std::cout << "Tarnix local service listening on " << service.address().toStdString() << "\n"
              << "Data folder: " << options->dataFolder.toStdString() << "\n";
    if (options->demo)
        std::cout << "Demo account: demo@tarnix.local (password from TARNIX_DEMO_PASSWORD, see README)\n";
    // A pipe is buffered, and the next long step blocks, so without the flush a program waiting
    // for the address would not see it yet.
    std::cout << std::flush;

    // The runner is shut down while the server still exists; stopping the server then makes
    // listen_after_bind return, and main continues below.
    shutdownRequest.onRequest([&service] {
        service.runner->shutDown();
        service.server.stop();
    });
    service.server.listen_after_bind();
    // The callback refers to the service, which is destroyed before shutdownRequest, so waiting
    // has to end here.
    shutdownRequest.stopWaiting();
    std::cout << "Stopped.\n";
    return 0;
}
