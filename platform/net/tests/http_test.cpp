/*
 * Tests file downloads against local HTTP and HTTPS servers, and form encoding and SHA-256 against
 * fixed values. The download tests put files in a scratch directory, tell the server how to
 * misbehave for chosen paths, and then check the outcome together with what is left on disk. The
 * partial file named by http_partial_name must be gone after success and failure alike. One test
 * swaps the getter for the whole process and has to put it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/http.hpp"
#include "plat/sha256.hpp"
#include "testsupport/httpserver.hpp"
#include "testsupport/smtpsink.hpp"
#include "testsupport/testsupport.hpp"

namespace fs = std::filesystem;

namespace {

// Neighbouring bytes differ by 31 or 32, and a byte 256 places further on is 36 or 37 higher
// modulo 256, so a lost, doubled or shifted block shows up in the comparison. The values include
// zero and bytes above 0x7F, which text handling could damage.
std::string sample_body(std::size_t size)
{
    std::string body;
    for (std::size_t i = 0; i < size; ++i)
        body += static_cast<char>((i * 31 + i / 7) & 0xFF);
    return body;
}

} // namespace

TEST(HttpGet, WritesTheBodySendsTheUserAgentAndReportsProgress)
{
    testsupport::ScratchDir dir;
    // Relative paths here and in the other tests must land in the scratch directory, since the
    // server is started on "site" below dir.path().
    fs::create_directories("site/pkg");
    const std::string body = sample_body(200000);
    testsupport::write_text("site/pkg/setup.exe", body);
    testsupport::HttpServer server((dir.path() / "site").string());

    plat::HttpGetOptions options;
    options.user_agent = "Quorvani Service 1.1.0.0";
    // Starting at -1 keeps "never called" apart from a report of 0 bytes.
    std::int64_t lastReceived = -1, lastTotal = -1;
    int idleCalls = 0;
    options.progress = [&](std::int64_t received, std::int64_t total) {
        lastReceived = received;
        lastTotal = total;
    };
    options.idle = [&] {
        ++idleCalls;
        // Returning true lets the transfer go on; the cancel test below returns false.
        return true;
    };
    const std::string target = (dir.path() / "out.exe").string();
    const plat::HttpOutcome outcome = plat::http_get_to_file(server.url("/pkg/setup.exe"), target, options);

    // ASSERT stops the test here, so a failed download does not bury its cause under the checks
    // that follow.
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(testsupport::read_text(target), body);
    EXPECT_FALSE(fs::exists(plat::http_partial_name(target)));
    EXPECT_EQ(lastReceived, 200000);
    EXPECT_EQ(lastTotal, 200000);
    EXPECT_GT(idleCalls, 0);
    const auto requests = server.requests();
    // Also guards requests[0], which must not be read from an empty list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line, "GET /pkg/setup.exe HTTP/1.1");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Quorvani Service 1.1.0.0");
}

// Every failed transfer leaves neither the target nor a partial file, and an earlier file
// of the target's name stays as it was.
TEST(HttpGet, FailuresLeaveNoFile)
{
    // One failing address with the result and status it must give. A status of 0 stands for a
    // transfer in which no HTTP answer arrived.
    struct Case {
        const char* name;
        std::string path;
        plat::HttpResult result;
        long status;
    };
    testsupport::ScratchDir dir;
    fs::create_directories("site");
    testsupport::write_text("site/Update2.ini", "[x]\r\nReleaseVersion=2.0\r\n");
    testsupport::HttpServer server((dir.path() / "site").string());
    server.set_status("/broken.ini", 500);
    // The server answers 200 and then breaks off the body, so the status alone looks like success
    // and only the result Cut tells the difference.
    server.set_cut_short("/Update2.ini");
    // A loop of redirects: /r0 -> /r1 -> ... -> /r6 -> /r0 ...
    for (int i = 0; i < 7; ++i)
        server.set_redirect("/r" + std::to_string(i), "/r" + std::to_string((i + 1) % 7));
    const std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::closed_port()) + "/Update2.ini";

    const std::vector<Case> cases = {
        {"missing page", server.url("/nothing.ini"), plat::HttpResult::HttpError, 404},
        {"server error", server.url("/broken.ini"), plat::HttpResult::HttpError, 500},
        {"body cut short", server.url("/Update2.ini"), plat::HttpResult::Cut, 200},
        {"closed port", closed, plat::HttpResult::Failed, 0},
        {"redirect loop", server.url("/r0"), plat::HttpResult::Failed, 302},
        {"other scheme", "file:///etc/passwd", plat::HttpResult::BadAddress, 0},
        {"a blank in the address", server.url("/Update 2.ini"), plat::HttpResult::BadAddress, 0},
        {"no scheme", "127.0.0.1/Update2.ini", plat::HttpResult::BadAddress, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fresh = (dir.path() / "fresh.ini").string();
        const std::string earlier = (dir.path() / "earlier.ini").string();
        // Written anew for each case, so a case that damaged the file cannot affect the next one.
        testsupport::write_text(earlier, "old");
        plat::HttpGetOptions options;
        options.connect_timeout_ms = 5000;
        const plat::HttpOutcome outcome = plat::http_get_to_file(c.path, fresh, options);
        EXPECT_EQ(outcome.result, c.result) << outcome.error;
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_FALSE(fs::exists(plat::http_partial_name(fresh)));
        // Fetches the same address a second time, now onto an existing file, so the server's set
        // behaviour has to hold for repeated requests.
        EXPECT_FALSE(plat::http_get_to_file(c.path, earlier, options).ok());
        EXPECT_EQ(testsupport::read_text(earlier), "old");
    }
}

// What began over HTTPS never goes on over plain HTTP, and a body longer than the caller's
// limit is refused: when its announced length passes it at once, else when its bytes do.
// A refused transfer leaves no file.
TEST(HttpGet, RefusesADowngradeAndABodyOverItsLimit)
{
    testsupport::ScratchDir dir;
    fs::create_directories("site");
    testsupport::write_text("site/end.ini", "end");
    testsupport::HttpServer plain((dir.path() / "site").string());
    testsupport::HttpServer secure((dir.path() / "site").string(), testsupport::HttpServer::Tls::On);
    // The plain server does have /end.ini, so the failure expected for this redirect comes from
    // the change of scheme and not from a missing page.
    secure.set_redirect("/down", plain.url("/end.ini"));
    secure.set_redirect("/across", secure.url("/end.ini"));
    plain.set_redirect("/up", secure.url("/end.ini"));
    // 4 << 20 is 4194304 bytes.
    constexpr long long kLimit = 4 << 20;
    // Announces 3000000000 bytes, more than a signed 32-bit number holds, but has only 1000 to
    // send: the refusal must come from the announced length.
    plain.set_made_body("/announced", 3'000'000'000LL, 1000);
    // With -1 no length is announced, so the limit can only be noticed while the bytes come in.
    plain.set_made_body("/streamed", -1, 2 * kLimit);
    // Exactly the limit, which must still be accepted; the limit is inclusive.
    plain.set_made_body("/small", -1, kLimit);
    secure.set_made_body("/streamed", -1, 2 * kLimit);
    // size is compared only when a file exists, so the refused cases carry 0.
    struct {
        const char* what;
        std::string url;
        plat::HttpResult result;
        std::size_t size;
    } cases[] = {
        {"over HTTPS", secure.url("/end.ini"), plat::HttpResult::Ok, 3},
        {"HTTPS to HTTPS", secure.url("/across"), plat::HttpResult::Ok, 3},
        {"HTTP up to HTTPS", plain.url("/up"), plat::HttpResult::Ok, 3},
        {"HTTPS down to HTTP", secure.url("/down"), plat::HttpResult::Failed, 0},
        {"3 GB announced", plain.url("/announced"), plat::HttpResult::TooLarge, 0},
        {"more than the limit, unannounced", plain.url("/streamed"), plat::HttpResult::TooLarge, 0},
        {"more than the limit over HTTPS", secure.url("/streamed"), plat::HttpResult::TooLarge, 0},
        {"the limit itself", plain.url("/small"), plat::HttpResult::Ok, static_cast<std::size_t>(kLimit)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = (dir.path() / "got.ini").string();
        plat::HttpGetOptions options;
        options.max_bytes = kLimit;
        // Lets the client accept the certificate of the local HTTPS server. The plain case that
        // redirects up to HTTPS needs it too, so it is set for every case.
        options.extra_ca_pem = secure.certificate_pem();
        const plat::HttpOutcome outcome = plat::http_get_to_file(c.url, target, options);
        EXPECT_EQ(outcome.result, c.result) << outcome.error;
        // Checks both directions: a file after Ok and none after any other result.
        EXPECT_EQ(fs::exists(target), c.result == plat::HttpResult::Ok);
        EXPECT_FALSE(fs::exists(plat::http_partial_name(target)));
        if (fs::exists(target)) {
            EXPECT_EQ(fs::file_size(target), c.size);
        }
        // The cases share one target, so a file left by a successful one would make the next
        // refusal look wrong.
        fs::remove(target);
    }
}

TEST(HttpGet, FollowsFiveRedirectsButNotSix)
{
    testsupport::ScratchDir dir;
    fs::create_directories("site");
    testsupport::write_text("site/end.ini", "end");
    testsupport::HttpServer server((dir.path() / "site").string());
    // Builds the chain /h0 to /h5 and then /end.ini. Starting at /h1 takes five redirects,
    // starting at /h0 takes six.
    for (int i = 0; i < 6; ++i)
        server.set_redirect("/h" + std::to_string(i), i == 5 ? "/end.ini" : "/h" + std::to_string(i + 1));
    const std::string target = (dir.path() / "got.ini").string();
    EXPECT_TRUE(plat::http_get_to_file(server.url("/h1"), target).ok()); // five redirects
    EXPECT_EQ(testsupport::read_text(target), "end");
    // Without this the file from the first download would still be there for the last check.
    fs::remove(target);
    EXPECT_FALSE(plat::http_get_to_file(server.url("/h0"), target).ok()); // six
    EXPECT_FALSE(fs::exists(target));
}

// Cancelling has to work while no data arrives, so the request to stop comes from idle and not
// from progress.
TEST(HttpGet, CancelDuringAStalledTransferLeavesNoFile)
{
    testsupport::ScratchDir dir;
    fs::create_directories("site");
    testsupport::write_text("site/big.exe", sample_body(100000));
    testsupport::HttpServer server((dir.path() / "site").string());
    server.set_stall("/big.exe");
    std::int64_t received = 0;
    int idleCalls = 0;
    plat::HttpGetOptions options;
    options.progress = [&](std::int64_t r, std::int64_t) { received = r; };
    // The person presses Cancel once half the body has arrived and nothing more comes.
    options.idle = [&] { return !(received == 50000 && ++idleCalls > 3); };
    const std::string target = (dir.path() / "big.exe").string();
    const plat::HttpOutcome outcome = plat::http_get_to_file(server.url("/big.exe"), target, options);
    EXPECT_EQ(outcome.result, plat::HttpResult::Aborted);
    // Shows that the stall was really reached and that the cancel did not come earlier.
    EXPECT_EQ(received, 50000);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(plat::http_partial_name(target)));
}

// The replacement getter receives address, target and options unchanged, and its outcome goes back
// to the caller. The target folder need not exist, as nothing is written.
TEST(HttpGet, TheSeamTakesTheCallsInPlaceOfTheNetwork)
{
    std::vector<std::string> seen;
    plat::set_http_getter([&](const std::string& url, const std::string& target, const plat::HttpGetOptions& o) {
        seen.push_back(url + " " + target + " " + o.user_agent);
        plat::HttpOutcome outcome;
        outcome.result = plat::HttpResult::Ok;
        outcome.status = 200;
        return outcome;
    });
    plat::HttpGetOptions options;
    options.user_agent = "agent";
    EXPECT_TRUE(plat::http_get_to_file("http://example.com/a", "/nowhere/a", options).ok());
    // Puts the real getter back. The lambda refers to the local variable seen, so it must not stay
    // installed after the test ends.
    plat::set_http_getter(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"http://example.com/a /nowhere/a agent"});
}

TEST(FormEncode, KeepsUnreservedCharactersAndEncodesTheRest)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Jan & Zn", "Jan+%26+Zn"},
        {"a=b#c?d/e+f%", "a%3Db%23c%3Fd%2Fe%2Bf%25"},
        {"jan de vries@example.com", "jan+de+vries%40example.com"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"\xE9\n", "%E9%0A"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(plat::form_encode(text), encoded) << text;
}

// Each text is hashed whole, in pieces and from a file, and the three ways must agree with the
// known digest.
TEST(Sha256, KnownDigestsWholeAndInPieces)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    testsupport::ScratchDir dir;
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(plat::sha256_hex(text), digest);
        plat::Sha256 pieces;
        // Pieces of 37 bytes do not line up with the 64-byte blocks: the second piece fills a
        // block with 27 bytes and leaves 10 over. For the empty text the loop never runs, so the
        // digest is taken without any update.
        for (std::size_t i = 0; i < text.size(); i += 37)
            pieces.update(text.data() + i, std::min<std::size_t>(37, text.size() - i));
        EXPECT_EQ(pieces.hex_digest(), digest);
        testsupport::write_text("f.bin", text);
        EXPECT_EQ(plat::sha256_file_hex("f.bin"), digest);
    }
    EXPECT_EQ(plat::sha256_file_hex("missing.bin"), "");
    // Uppercase on purpose, while sha256_hex gives lowercase, so the comparison has to ignore
    // case.
    const std::string abc = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    EXPECT_TRUE(plat::sha256_equal(abc, plat::sha256_hex("abc")));
    EXPECT_FALSE(plat::sha256_equal("", ""));
    EXPECT_FALSE(plat::sha256_equal(abc, plat::sha256_hex("abd")));
    // Right length and identical, but 'g' is not a hex digit.
    EXPECT_FALSE(plat::sha256_equal(std::string(64, 'g'), std::string(64, 'g')));
}
