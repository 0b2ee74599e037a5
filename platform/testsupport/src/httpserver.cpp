/*
 * Runs a small HTTP/1.1 server on loopback, plain or over TLS, that serves files from a folder and
 * can misbehave on chosen paths. One thread accepts connections in serve and handles them one
 * after another in answer, which reads a request head, records it, looks up the path's rule and
 * replies. Tests change the rules and read the recorded requests from other threads, so both are
 * guarded by m_mutex. The wake pipe is polled beside the sockets, and its byte is never read, so
 * one write ends both a waiting answer and then serve.
 */
#include "testsupport/httpserver.hpp"
#include "loopback.hpp"
#include "plat/trim.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

// Header names are stored in lower case, so tests look them up in that form whatever the client
// sent. The cast to unsigned char matters because tolower is undefined for negative values.
std::string lower_text(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Builds the status line and headers with the blank line that ends them. Each line in extra must
// carry its own CRLF, or it would run into that blank line.
std::string head(int status, std::size_t length, const std::string& extra = {})
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
           "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" + extra + "\r\n";
}

} // namespace

// One accepted connection, plain or over TLS.
class HttpServer::Connection {
public:
    // The descriptor is borrowed: serve opens and closes it. A plain connection is ok at once, a
    // TLS one only after the handshake succeeds.
    Connection(int fd, void* tls) : m_fd(fd)
    {
        if (!tls)
            return;
        m_ssl = SSL_new(static_cast<SSL_CTX*>(tls));
        SSL_set_fd(m_ssl, fd);
        m_ok = SSL_accept(m_ssl) == 1;
    }
    ~Connection()
    {
        if (m_ssl) {
            // A close notification may only be sent once the handshake is complete; a failed
            // session is just freed.
            if (m_ok)
                SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return m_ok; }
    int fd() const { return m_fd; }
    // OpenSSL may have decrypted more bytes than the last read took. Those no longer show up in
    // poll, so waiting on the socket with them pending could block forever.
    bool has_buffered() const { return m_ssl && SSL_pending(m_ssl) > 0; }
    // Bytes received, 0 when the client went.
    long receive(char* data, std::size_t size)
    {
        if (m_ssl) {
            const int n = SSL_read(m_ssl, data, static_cast<int>(size));
            return n > 0 ? n : 0;
        }
        const ssize_t n = ::recv(m_fd, data, size, 0);
        return n > 0 ? static_cast<long>(n) : 0;
    }
    // False when the client went.
    bool send_all(const std::string& text)
    {
        std::size_t done = 0;
        // A send may take only part of the text, so it goes on from the first unsent byte.
        while (done < text.size()) {
            long n = 0;
            if (m_ssl)
                n = SSL_write(m_ssl, text.data() + done, static_cast<int>(text.size() - done));
            else
                n = ::send(m_fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
    SSL* m_ssl = nullptr;
    bool m_ok = true;
};

// The order matters: the TLS context and the listener must exist before the thread starts, because
// serve uses both without a lock.
HttpServer::HttpServer(std::string folder, Tls tls) : m_folder(std::move(folder))
{
    if (tls == Tls::On)
        start_tls();
    m_port = loopback::open_listener(m_listen, m_wake, "HttpServer");
    m_thread = std::thread([this] { serve(); });
}

// The thread must have ended before its sockets and TLS context go away, so the join comes between
// the wake and the clean-up.
HttpServer::~HttpServer()
{
    loopback::wake(m_wake);
    m_thread.join();
    loopback::close_listener(m_listen, m_wake);
    if (m_tls)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
}

void HttpServer::start_tls()
{
    // A key and a self-signed certificate for 127.0.0.1, valid for a day.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The validity starts an hour in the past, so a clock that runs slightly behind still accepts
    // the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Clients check an IP address against the subject alternative name, and CA:TRUE lets the
    // certificate serve as its own trust root.
    for (const auto& [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair<int, const char*>{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers the fields and extensions, so anything added to the certificate has to
    // be set before this.
    X509_sign(cert, key, EVP_sha256());
    BIO* pem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pem, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(pem, &data);
    // data points into the BIO's own memory, so the text is copied before the BIO is freed.
    m_certificatePem.assign(data, static_cast<std::size_t>(size));
    BIO_free(pem);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    const bool ok = SSL_CTX_use_certificate(context, cert) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
    // The context holds its own references to the certificate and key, so the local ones are
    // released whether or not it accepted them.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) {
        SSL_CTX_free(context);
        throw std::runtime_error("HttpServer: cannot make a certificate");
    }
    m_tls = context;
}

// The path is appended as it stands and should begin with '/'.
std::string HttpServer::url(const std::string& path) const
{
    return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
}

// Replaces any earlier rule for the path. The reply is a short generated page, and the folder is
// not consulted, even for status 200.
void HttpServer::set_status(const std::string& path, int status)
{
    std::lock_guard lock(m_mutex);
    m_rules[path] = Rule{Mode::Answer, status, {}};
}

void HttpServer::set_redirect(const std::string& path, const std::string& location)
{
    std::lock_guard lock(m_mutex);
    m_rules[path] = Rule{Mode::Redirect, 302, location};
}

void HttpServer::set_stall(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_rules[path] = Rule{Mode::Stall, 200, {}};
}

void HttpServer::set_cut_short(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_rules[path] = Rule{Mode::CutShort, 200, {}};
}

// A negative announced length leaves out Content-Length, so the client sees the end of the body
// only when the connection closes. The two lengths are independent, so the body may be shorter or
// longer than announced.
void HttpServer::set_made_body(const std::string& path, long long announced, long long sent)
{
    std::lock_guard lock(m_mutex);
    Rule rule{Mode::Made, 200, {}};
    rule.announced = announced;
    rule.sent = sent;
    m_rules[path] = rule;
}

void HttpServer::clear_rules()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

// Returns a copy, so the caller can go through it while the server keeps recording.
std::vector<HttpRequest> HttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void HttpServer::serve()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // The wake pipe is checked before the listener, so a stop wins over a connection that is
        // waiting.
        if (fds[1].revents)
            return;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        {
            // The inner scope destroys the Connection, and with it the TLS session, while the
            // descriptor is still open.
            Connection c(fd, m_tls);
            if (c.ok())
                answer(c);
        }
        ::close(fd);
    }
}

void HttpServer::answer(Connection& c)
{
    const int fd = c.fd();
    std::string buffer;
    std::size_t end = std::string::npos;
    // Reads until the blank line that ends the request head. Whatever follows it in the buffer is
    // ignored, so request bodies are not looked at.
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!c.has_buffered()) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents)
                return;
        }
        char chunk[4096];
        const long n = c.receive(chunk, sizeof chunk);
        if (n <= 0)
            return;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    HttpRequest request;
    std::istringstream lines(buffer.substr(0, end));
    std::string line;
    std::getline(lines, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    request.line = line;
    // The target lies between the first and last space: "GET /a?b=1 HTTP/1.1" has them at 3 and
    // 10, which gives "/a?b=1".
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = line.rfind(' ');
    if (sp1 != std::string::npos && sp2 > sp1)
        request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[lower_text(line.substr(0, colon))] =
                plat::trim(std::string_view(line).substr(colon + 1), " \t");
    }
    // Rules and files are found without the query, so "/a?b=1" uses the rule for "/a", while the
    // recorded target keeps the query.
    const std::string path = request.target.substr(0, request.target.find('?'));
    Rule rule;
    {
        // The request is recorded before any reply goes out, so a client that has its answer will
        // find it in requests(). The rule is copied so that no lock is held while sending or
        // stalling.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        const auto found = m_rules.find(path);
        if (found != m_rules.end())
            rule = found->second;
    }
    if (rule.mode == Mode::Answer) {
        const std::string body = "<html><body>status " + std::to_string(rule.status) + "</body></html>";
        c.send_all(head(rule.status, body.size()) + body);
        return;
    }
    if (rule.mode == Mode::Redirect) {
        c.send_all(head(302, 0, "Location: " + rule.location + "\r\n"));
        return;
    }
    if (rule.mode == Mode::Made) {
        std::string top = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (rule.announced >= 0)
            top += "Content-Length: " + std::to_string(rule.announced) + "\r\n";
        if (!c.send_all(top + "\r\n"))
            return;
        const std::string chunk(64 * 1024, 'x');
        // Sends full chunks and then the rest: 100000 bytes go out as 65536 and 34464. Zero or
        // less sends no body.
        for (long long left = rule.sent; left > 0; left -= static_cast<long long>(chunk.size()))
            if (!c.send_all(left >= static_cast<long long>(chunk.size())
                                ? chunk
                                : chunk.substr(0, static_cast<std::size_t>(left))))
                return;
        return;
    }
    std::string body;
    bool found = false;
    // A path containing ".." is not looked up and gets the 404 page.
    if (path.find("..") == std::string::npos) {
        std::ifstream in(m_folder + path, std::ios::binary);
        if (in) {
            std::ostringstream all;
            all << in.rdbuf();
            body = all.str();
            found = true;
        }
    }
    // This comes before the stall and cut-short cases, so those rules need an existing file to
    // take effect.
    if (!found) {
        const std::string page = "<html><body>not found</body></html>";
        c.send_all(head(404, page.size()) + page);
        return;
    }
    if (rule.mode == Mode::Plain) {
        c.send_all(head(200, body.size()) + body);
        return;
    }
    // Stall and cut short: the full length is announced, half the body is sent.
    c.send_all(head(200, body.size()) + body.substr(0, body.size() / 2));
    if (rule.mode == Mode::Stall) {
        // Holds the connection open until the client leaves or the server stops; no other
        // connection is served meanwhile. What arrives is read raw and dropped, even under TLS,
        // since only the end of the stream matters.
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents)
                return;
            char chunk[256];
            if (::recv(fd, chunk, sizeof chunk, 0) <= 0)
                return;
        }
    }
}

} // namespace testsupport
