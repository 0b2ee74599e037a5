// A product's downloaded update replaced while the tool is killed (SIGKILL, in a child
// process) at each moment of the replacement, with and without the file system's exchange
// of two names: what the product's folder holds then, and after the next start.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/http.hpp"
#include "plat/sha256.hpp"
#include "service/services.hpp"
#include "service/updatefolder.hpp"
#include "support.hpp"

namespace fs = std::filesystem;

namespace {

class UpdateFolder : public servicestest::ServicesTest {
protected:
    void TearDown() override
    {
        svc::SetUpdateStepHook(nullptr);
        svc::SetUpdateNameExchange(true);
        ServicesTest::TearDown();
    }
    // Every file and folder below Updates/, by its path below it, in name order.
    std::vector<std::string> Below() const
    {
        std::vector<std::string> out;
        const fs::path updates = program() / "Updates";
        std::error_code ec;
        for (fs::recursive_directory_iterator it(updates, ec), end; !ec && it != end; it.increment(ec))
            out.push_back(fs::relative(it->path(), updates).string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The new setup arrives in the staging folder as a download does (its part first) and is
// put in place; the process kills itself at the moment named ("" for none).
void ReplaceKilledAt(const std::string& killAt, const std::string& setup)
{
    const std::string folder = svc::ProductUpdateFolder("Velorne Racer");
    const std::string staging = svc::UpdateStagingFolder(folder) + "/setup.exe";
    svc::DiscardStagedUpdate(folder);
    fs::create_directories(fs::path(staging).parent_path());
    servicestest::write_file(plat::http_partial_name(staging), setup.substr(0, setup.size() / 2));
    if (killAt == "transfer")
        raise(SIGKILL);
    servicestest::write_file(plat::http_partial_name(staging), setup);
    fs::rename(plat::http_partial_name(staging), staging);
    if (killAt == "arrived")
        raise(SIGKILL);
    svc::SetUpdateStepHook([killAt](const std::string& step) {
        if (step == killAt)
            raise(SIGKILL);
    });
    svc::InstallStagedUpdate(folder, "setup.exe", plat::sha256_hex(setup));
}

TEST_F(UpdateFolder, AKillAtAnyMomentLeavesTheEarlierUpdateOrTheNew)
{
    const fs::path started = root() / "started";
    const std::string earlier = "#!/bin/sh\necho earlier > '" + started.string() + "'\n";
    const std::string fresh = "#!/bin/sh\necho new > '" + started.string() + "'\n";
    const std::string demo = "#!/bin/sh\necho demo > '" + started.string() + "'\n";
    svc::TQuorApplication* game = product("Velorne Racer");
    const fs::path folder = program() / "Updates/Velorne Racer";
    struct {
        const char* killAt;
        bool exchange;
        bool replaced; // the new setup is the product's after the next start
    } cases[] = {
        {"transfer", true, false}, {"arrived", true, false}, {"digest", true, false},   {"carried", true, false},
        {"switched", true, true},  {"", true, true},         {"carried", false, false}, {"aside", false, true},
        {"switched", false, true}, {"", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.killAt) + (c.exchange ? " (names exchanged)" : " (moved aside)"));
        fs::remove_all(program() / "Updates");
        for (const auto& [name, body] : {std::pair{"setup.exe", earlier}, std::pair{"demo.exe", demo}}) {
            servicestest::write_file(folder / name, body);
            fs::permissions(folder / name, fs::perms::owner_all, fs::perm_options::add);
            servicestest::write_file(folder / (std::string(name) + ".sha256"), plat::sha256_hex(body) + "\n");
        }
        svc::SetUpdateNameExchange(c.exchange);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ReplaceKilledAt(c.killAt, fresh);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (*c.killAt)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // With names exchanged the product's folder is whole at every moment.
        if (c.exchange) {
            EXPECT_TRUE(svc::LocalUpdateDigestMatches((folder / "setup.exe").string()));
            EXPECT_EQ(servicestest::read_file(folder / "setup.exe"), c.replaced ? fresh : earlier);
        }

        svc::ClearUpdateLeftovers(); // the next start
        EXPECT_EQ(Below(),
                  (std::vector<std::string>{"Velorne Racer", "Velorne Racer/demo.exe", "Velorne Racer/demo.exe.sha256",
                                            "Velorne Racer/setup.exe", "Velorne Racer/setup.exe.sha256"}));
        EXPECT_EQ(servicestest::read_file(folder / "setup.exe"), c.replaced ? fresh : earlier);
        for (const char* name : {"setup.exe", "demo.exe"})
            EXPECT_TRUE(svc::LocalUpdateDigestMatches((folder / name).string())) << name;
        EXPECT_EQ(servicestest::read_file(folder / "demo.exe"), demo);
        // The product's setup starts, and it is the one expected.
        fs::remove(started);
        const svc::TServiceRef setup(new svc::TLocalUpdateService(game, (folder / "setup.exe").string()));
        EXPECT_TRUE(setup->Execute(game));
        servicestest::reap_children();
        EXPECT_EQ(servicestest::read_file(started), c.replaced ? "new\n" : "earlier\n");
    }
}

} // namespace
