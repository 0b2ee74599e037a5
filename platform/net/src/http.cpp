/*
 * Downloads an address into a partial file and renames it to the target once the transfer has
 * succeeded. A call goes to the installed getter if there is one, and otherwise to libcurl, driven
 * by a loop on the caller's thread. The libcurl callbacks share a Transfer record with that loop;
 * they write the body and note why they stopped. After the loop, the abort flag, that record, the
 * libcurl code and the HTTP status are reduced to one result, and a failure removes the partial
 * file.
 */
#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "plat/http.hpp"

namespace plat {
namespace {

HttpGetter& installed_getter()
{
    static HttpGetter getter;
    return getter;
}

// Threads that arrive during the first call wait in call_once until libcurl is initialised.
void http_global_init_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A callback can stop libcurl only by its return value, so the two flags carry the reason back to
// get_over_curl.
struct Transfer {
    std::FILE* file = nullptr;
    bool write_failed = false;
    bool too_large = false;
    std::int64_t received = 0;
    const HttpGetOptions* options = nullptr;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The bytes are counted before they are written, so the piece that passes the limit never
    // reaches the file. With a limit of 100 and 60 bytes received, a piece of 50 makes 110 and is
    // refused; a body of exactly 100 passes.
    t->received += static_cast<std::int64_t>(n);
    if (t->options->max_bytes > 0 && t->received > t->options->max_bytes) {
        t->too_large = true;
        // A count other than the one offered makes libcurl end the transfer with a write error.
        return 0;
    }
    if (std::fwrite(data, 1, n, t->file) != n) {
        t->write_failed = true;
        return 0;
    }
    return n;
}

int report_progress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->options->progress)
        t->options->progress(static_cast<std::int64_t>(received), static_cast<std::int64_t>(total));
    // A nonzero return would abort the transfer; cancelling goes through the idle callback
    // instead.
    return 0;
}

// The prefix must be given in lower case, since the text alone is lowered. The cast keeps bytes
// above 127 valid for tolower.
bool starts_without_case(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// True for a well-formed address of the schemes fetched (http and https).
bool fetchable(const std::string& url)
{
    CURLU* parsed = curl_url();
    char* scheme = nullptr;
    const bool ok = parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                    (std::string(scheme) == "http" || std::string(scheme) == "https");
    // Both clean-up calls accept null, which scheme still is when the address did not parse.
    curl_free(scheme);
    curl_url_cleanup(parsed);
    return ok;
}

HttpOutcome get_over_curl(const std::string& url, const std::string& target, const HttpGetOptions& options)
{
    HttpOutcome outcome;
    http_global_init_once();
    // Checked before the file is opened, so a bad address leaves nothing on disk.
    if (!fetchable(url)) {
        outcome.result = HttpResult::BadAddress;
        outcome.error = "not a web address: " + url;
        return outcome;
    }
    const std::string partial = http_partial_name(target);
    Transfer transfer;
    transfer.options = &options;
    // Mode "wb" empties a partial file left by an earlier run; transfers are not resumed.
    transfer.file = std::fopen(partial.c_str(), "wb");
    if (!transfer.file) {
        outcome.result = HttpResult::FileError;
        outcome.error = "cannot write " + partial;
        return outcome;
    }

    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // What began encrypted stays encrypted: no redirect from HTTPS down to plain HTTP.
    const bool secure = starts_without_case(url, "https://");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // This covers a length the server announces. A body without one is caught by the count in
    // write_body.
    if (options.max_bytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
    curl_blob ca{};
    if (!options.extra_ca_pem.empty()) {
        ca.data = const_cast<char*>(options.extra_ca_pem.data());
        ca.len = options.extra_ca_pem.size();
        // libcurl takes its own copy of the certificates, so the const_cast does not lead to a
        // write into the caller's options.
        ca.flags = CURL_BLOB_COPY;
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &ca);
    }
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.max_redirects);
    // Makes libcurl fail on a status of 400 or above instead of passing the error page to
    // write_body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    // The two options work as a pair: with the defaults, less than 1 byte a second for 60 seconds
    // ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_bytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.low_speed_seconds);
    // Keeps libcurl from using signals for time-outs, which do not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!options.user_agent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, report_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // libcurl leaves progress calls off by default, so without this report_progress would never
    // run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Starts empty, so the branches below can tell whether libcurl wrote a detailed message or the
    // general text for the code is needed. It must outlive the curl handle.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_multi_add_handle(multi, curl);

    bool aborted = false;
    CURLcode code = CURLE_OK;
    // Each round moves the transfer on without blocking, leaves if it is finished, asks idle, then
    // waits up to 50 ms for network activity. Completion is tested before idle, so a finished
    // transfer can no longer be aborted.
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            // The transfer's own result arrives as a message; curl_multi_perform reports only
            // errors of the multi handle.
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE)
                    code = msg->data.result;
            break;
        }
        if (options.idle && !options.idle()) {
            aborted = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    long status = 0;
    // Has to be read before the handle is cleaned up. After redirects it is the status of the last
    // response.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    outcome.status = status;
    // libcurl wants the easy handle removed from the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);

    // Closing flushes buffered bytes, so a full disk may show up only here. It also has to come
    // before the file is renamed or removed.
    const bool closed = std::fclose(transfer.file) == 0;
    std::error_code ec;
    // The order of the tests decides the result. When write_body stops a transfer, libcurl reports
    // a plain write error, so the flags are looked at before the general code, which would turn
    // both cases into Failed.
    if (aborted) {
        outcome.result = HttpResult::Aborted;
        outcome.error = "aborted";
    } else if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        outcome.result = HttpResult::TooLarge;
        outcome.error = "the body is longer than " + std::to_string(options.max_bytes) + " bytes";
    } else if (transfer.write_failed || !closed) {
        outcome.result = HttpResult::FileError;
        outcome.error = "cannot write " + partial;
    } else if (code == CURLE_HTTP_RETURNED_ERROR || status >= 400) {
        outcome.result = HttpResult::HttpError;
        outcome.error = error[0] ? error : curl_easy_strerror(code);
    } else if (code == CURLE_PARTIAL_FILE) {
        outcome.result = HttpResult::Cut;
        outcome.error = error[0] ? error : curl_easy_strerror(code);
    } else if (code != CURLE_OK) {
        outcome.result = HttpResult::Failed;
        outcome.error = error[0] ? error : curl_easy_strerror(code);
    } else {
        // The partial file lies in the target's own folder, so this is a rename within one
        // directory, and it replaces a file already at the target.
        std::filesystem::rename(partial, target, ec);
        if (ec) {
            outcome.result = HttpResult::FileError;
            outcome.error = ec.message();
        } else {
            outcome.result = HttpResult::Ok;
        }
    }
    // The error text was copied above, so ec can be reused; passing it keeps remove from throwing.
    if (!outcome.ok())
        std::filesystem::remove(partial, ec);
    return outcome;
}

} // namespace

std::string http_partial_name(const std::string& target)
{
    return target + ".part";
}

HttpOutcome http_get_to_file(const std::string& url, const std::string& target, const HttpGetOptions& options)
{
    // An installed getter receives the address unchecked, because fetchable runs only on the
    // libcurl path.
    if (installed_getter())
        return installed_getter()(url, target, options);
    return get_over_curl(url, target, options);
}

void set_http_getter(HttpGetter getter)
{
    installed_getter() = std::move(getter);
}

std::string form_encode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned so that c >> 4 stays within 0..15 for bytes above 127. For example, "a
    // b&c" becomes "a+b%26c", and a real plus sign becomes "%2B", distinct from a blank.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace plat
