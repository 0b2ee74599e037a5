#pragma once
// Fetching one web address into a file over HTTP or HTTPS (libcurl). The body goes to a
// temporary name beside the target and is renamed to it only when the whole transfer
// succeeded, so a failed, refused or cancelled transfer leaves no file. Statuses of 400 and
// above are failures (an error page never becomes the target). Redirects are followed up
// to a limit, and a transfer that began over HTTPS never follows one to plain HTTP;
// certificates are always verified. A body longer than the caller's limit is refused, as
// soon as its announced length or its bytes pass it. The transfer runs on the caller's
// thread: the `idle` callback is called often (at least every 50 ms of waiting) so that a
// dialog can keep its events flowing and cancel.
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

struct HttpGetOptions {
    std::string user_agent;
    long connect_timeout_ms = 20000;
    // The transfer fails when fewer than `low_speed_bytes` a second arrive for this long.
    long low_speed_seconds = 60;
    long low_speed_bytes = 1;
    long max_redirects = 5;
    // The most bytes the body may have (0: no limit).
    std::int64_t max_bytes = 0;
    // Certificates (PEM) trusted in place of the system's: only tests give one (their own
    // server's).
    std::string extra_ca_pem;
    // Bytes received so far and the announced total (0 while unknown).
    std::function<void(std::int64_t received, std::int64_t total)> progress;
    // Called while waiting; returning false aborts the transfer.
    std::function<bool()> idle;
};

enum class HttpResult {
    Ok,
    HttpError,  // the server answered with a status of 400 or above
    Failed,     // no connection, time-out, a bad certificate, too many redirects, a redirect
                // from HTTPS to plain HTTP
    Cut,        // the connection ended before the body's announced length arrived
    Aborted,    // `idle` returned false
    FileError,  // the target could not be written or renamed
    TooLarge,   // the body is (or is announced to be) longer than max_bytes
    BadAddress, // the address is not a web address the client fetches (malformed, or of another
                // scheme than http and https): nothing was sent
};

struct HttpOutcome {
    HttpResult result = HttpResult::Failed;
    long status = 0; // the last HTTP status, 0 when none came
    std::string error;
    bool ok() const { return result == HttpResult::Ok; }
};

// A GET of `url` written to `target` (its folder must exist).
HttpOutcome http_get_to_file(const std::string& url, const std::string& target, const HttpGetOptions& options = {});

// The temporary name a transfer to `target` writes first.
std::string http_partial_name(const std::string& target);

// The seam: a getter installed here takes every http_get_to_file call in place of the
// network (a recording backend for tests); an empty function puts libcurl back.
using HttpGetter =
    std::function<HttpOutcome(const std::string& url, const std::string& target, const HttpGetOptions& options)>;
void set_http_getter(HttpGetter getter);

// The form encoding of a query component: letters, digits and "-._~" stay, a blank becomes
// "+", every other byte "%XX" (capital hex digits).
std::string form_encode(const std::string& text);

} // namespace plat
