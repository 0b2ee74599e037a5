#include "testsupport/httpserver.hpp"
#include "loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

std::string lower_text(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

void send_all(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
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

std::string head(int status, std::size_t length, const std::string& extra = {})
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
           "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" + extra + "\r\n";
}

} // namespace

HttpServer::HttpServer(std::string folder) : m_folder(std::move(folder))
{
    m_port = loopback::open_listener(m_listen, m_wake, "HttpServer");
    m_thread = std::thread([this] { serve(); });
}

HttpServer::~HttpServer()
{
    loopback::wake(m_wake);
    m_thread.join();
    loopback::close_listener(m_listen, m_wake);
}

std::string HttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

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

void HttpServer::clear_rules()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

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
        if (fds[1].revents)
            return;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        answer(fd);
        ::close(fd);
    }
}

void HttpServer::answer(int fd)
{
    std::string buffer;
    std::size_t end = std::string::npos;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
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
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = line.rfind(' ');
    if (sp1 != std::string::npos && sp2 > sp1)
        request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[lower_text(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    const std::string path = request.target.substr(0, request.target.find('?'));
    Rule rule;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        const auto found = m_rules.find(path);
        if (found != m_rules.end())
            rule = found->second;
    }
    if (rule.mode == Mode::Answer) {
        const std::string body = "<html><body>status " + std::to_string(rule.status) + "</body></html>";
        send_all(fd, head(rule.status, body.size()) + body);
        return;
    }
    if (rule.mode == Mode::Redirect) {
        send_all(fd, head(302, 0, "Location: " + rule.location + "\r\n"));
        return;
    }
    std::string body;
    bool found = false;
    if (path.find("..") == std::string::npos) {
        std::ifstream in(m_folder + path, std::ios::binary);
        if (in) {
            std::ostringstream all;
            all << in.rdbuf();
            body = all.str();
            found = true;
        }
    }
    if (!found) {
        const std::string page = "<html><body>not found</body></html>";
        send_all(fd, head(404, page.size()) + page);
        return;
    }
    if (rule.mode == Mode::Plain) {
        send_all(fd, head(200, body.size()) + body);
        return;
    }
    // Stall and cut short: the full length is announced, half the body is sent.
    send_all(fd, head(200, body.size()) + body.substr(0, body.size() / 2));
    if (rule.mode == Mode::Stall) {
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
