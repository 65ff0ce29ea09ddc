#pragma once

// What `tarnix` ends with; the README, the man page and --help list them.
namespace ExitCode {

constexpr int success = 0; // done; a build succeeded, or started when not waited for
constexpr int buildFailed = 1; // the build failed or was stopped (a configuration build: failed)
constexpr int usage = 2; // the command line is wrong, or a question needs its option
constexpr int notSignedIn = 3; // no credential, or the service refused it
constexpr int service = 4; // the service could not be reached or answered an error
constexpr int local = 5; // a folder, file or disk problem here
constexpr int declined = 6; // a question was answered no
constexpr int timedOut = 7; // --timeout passed; the build goes on
constexpr int interrupted = 130; // Ctrl-C, SIGTERM or SIGHUP

} // namespace ExitCode
