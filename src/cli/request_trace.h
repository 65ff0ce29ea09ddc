#pragma once

// --debug: each request's method, path, status and time on standard error, once it
// has ended. Never its query (a signed address's signature), headers or body.
void traceRequests();
