#pragma once
// A loopback HTTP/1.1 server for tests: it listens on 127.0.0.1 on a free port, serves the
// files of a folder on a thread of its own (one connection at a time, closed after each
// answer) and records every request's line and headers. A path (without its query) can be
// given a status of its own, a redirect, a stall (headers and half the body, then nothing
// until the client goes), a body cut short (a length announced that never arrives) or a
// made-up body of any size. Made with `Tls::On` it speaks HTTPS with a certificate of its
// own for 127.0.0.1, made when it starts (`certificate_pem` for the client to trust).
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct HttpRequest {
    std::string line;                           // "GET /path?query HTTP/1.1"
    std::string target;                         // "/path?query"
    std::map<std::string, std::string> headers; // lower-case names, values trimmed
};

class HttpServer {
public:
    enum class Tls { Off, On };
    explicit HttpServer(std::string folder, Tls tls = Tls::Off);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or "https://...") followed by `path`.
    std::string url(const std::string& path) const;
    // The server's certificate (PEM) with TLS, else empty.
    const std::string& certificate_pem() const { return m_certificatePem; }

    enum class Mode { Plain, Answer, Redirect, Stall, CutShort, Made };
    void set_status(const std::string& path, int status);
    void set_redirect(const std::string& path, const std::string& location);
    void set_stall(const std::string& path);
    void set_cut_short(const std::string& path);
    // `sent` bytes of "x" as the path's body, announced as `announced` bytes (none when
    // below 0: the body then ends when the connection closes); sending stops when the
    // client goes.
    void set_made_body(const std::string& path, long long announced, long long sent);
    void clear_rules();
    std::vector<HttpRequest> requests() const;

private:
    struct Rule {
        Mode mode = Mode::Plain;
        int status = 200;
        std::string location;
        long long announced = -1, sent = 0;
    };
    class Connection;
    void serve();
    void answer(Connection& c);
    void start_tls();

    std::string m_folder;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, Rule> m_rules;
    std::vector<HttpRequest> m_requests;
    std::thread m_thread;
    void* m_tls = nullptr; // the TLS context (OpenSSL), null without TLS
    std::string m_certificatePem;
};

} // namespace testsupport
