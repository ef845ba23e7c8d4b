// Prints through a private CUPS server of the test's own, with a cups-pdf queue as its
// default destination, and finds the PDF that cups-pdf writes into the job user's ~/PDF.
// Needs root (cupsd runs its queue as lp and cups-pdf as root) and cupsd.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pdf_reader.h"

// Handed to posix_spawn, so lpadmin, spawned after SetUpTestSuite sets CUPS_SERVER, talks to the
// test's own server.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Runs a program with its arguments (no shell) and waits for it; its exit status.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A program that cannot be spawned, or that ends by a signal, gives -1, which no caller takes
    // for success.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True once a server accepts on the Unix socket at socketPath; used to wait for cupsd to start
// listening.
bool canConnect(const std::string& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

class CupsEndToEnd : public ::testing::Test {
protected:
    // Missing root or cupsd sets skipReason_ instead of failing, and SetUp then skips every test
    // of the suite.
    static void SetUpTestSuite() {
        if (geteuid() != 0) {
            skipReason_ = "needs root: cupsd runs its queues as lp and cups-pdf as root";
            return;
        }
        if (access(kCupsd, X_OK) != 0) {
            skipReason_ = "cupsd is not installed";
            return;
        }
        char tmpl[] = "/tmp/cups-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The folder is made readable and searchable by everyone, so cupsd, running its queue as
        // lp, can reach the files inside.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "state", "log"})
            fs::create_directories(dir_ / sub);
        // The lp group owns the folders that cupsd reads and writes as its lp user.
        ASSERT_EQ(run({"/bin/chgrp", "-R", "lp", (dir_ / "etc").string(), (dir_ / "spool").string(),
                       (dir_ / "cache").string(), (dir_ / "state").string()}),
                  0);
        socket_ = (dir_ / "cups.sock").string();
        // cupsd listens only on the socket inside the temporary folder, with browsing and the web
        // interface off and every request allowed.
        std::ofstream(dir_ / "cupsd.conf") << "Listen " << socket_ << "\n"
                                           << "Browsing Off\nWebInterface No\nDefaultAuthType None\n"
                                           << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           << "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                           << "  </Limit>\n</Policy>\n";
        // Every folder and log of the server lies under the temporary folder, so TearDownTestSuite
        // removes all of it.
        std::ofstream(dir_ / "cups-files.conf")
            << "User lp\nGroup lp\nSystemGroup root\n"
            << "ServerRoot " << (dir_ / "etc").string() << "\n"
            << "RequestRoot " << (dir_ / "spool").string() << "\n"
            << "TempDir " << (dir_ / "spool/tmp").string() << "\n"
            << "CacheDir " << (dir_ / "cache").string() << "\n"
            << "StateDir " << (dir_ / "state").string() << "\n"
            << "ErrorLog " << (dir_ / "log/error_log").string() << "\n"
            << "AccessLog " << (dir_ / "log/access_log").string() << "\n"
            << "PageLog " << (dir_ / "log/page_log").string() << "\n";

        const std::string conf = (dir_ / "cupsd.conf").string();
        const std::string files = (dir_ / "cups-files.conf").string();
        // -f keeps cupsd in the foreground, so cupsd_ is the server's own process, which
        // TearDownTestSuite can stop and wait for.
        std::vector<char*> argv = {const_cast<char*>(kCupsd), const_cast<char*>("-f"),
                                   const_cast<char*>("-c"), const_cast<char*>(conf.c_str()),
                                   const_cast<char*>("-s"), const_cast<char*>(files.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&cupsd_, kCupsd, nullptr, nullptr, argv.data(), environ), 0);
        // At most 400 tries 50 ms apart gives cupsd about 20 seconds to start.
        for (int i = 0; i < 400 && !canConnect(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(canConnect(socket_)) << "cupsd did not start; see " << dir_ / "log/error_log";

        // The process talks to this server alone, and its default is the server's.
        setenv("CUPS_SERVER", socket_.c_str(), 1);
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        // The queue TestPDF writes through the cups-pdf backend with the given PPD and -E enables
        // it; the next call makes it the server's default, which GetDefaultPrinterA must then
        // report.
        ASSERT_EQ(run({kLpadmin, "-p", "TestPDF", "-v", "cups-pdf:/", "-E", "-P", kPpd}), 0);
        ASSERT_EQ(run({kLpadmin, "-d", "TestPDF"}), 0);
    }

    static void TearDownTestSuite() {
        // cupsd_ stays 0 when the suite was skipped, so in that case no process is signalled.
        if (cupsd_ > 0) {
            kill(cupsd_, SIGTERM);
            waitpid(cupsd_, nullptr, 0);
            cupsd_ = 0;
        }
        if (!dir_.empty()) fs::remove_all(dir_);
        unsetenv("CUPS_SERVER");
    }

    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    }

    static inline std::string skipReason_;
    static inline fs::path dir_;
    static inline std::string socket_;
    static inline pid_t cupsd_ = 0;
};

TEST_F(CupsEndToEnd, DefaultDestinationPrintsAJobThatCupsPdfWrites) {
    // cups-pdf writes into the ~/PDF of the job's user, which is the effective user running the
    // test.
    const fs::path out = fs::path(getpwuid(geteuid())->pw_dir) / "PDF";
    // A folder that cups-pdf makes for this job goes again once it is empty, however the
    // test ends.
    struct FolderGuard {
        fs::path path;
        bool had;
        ~FolderGuard() {
            std::error_code ec;
            // fs::remove deletes only an empty folder and reports failure through ec, so a folder
            // holding other files, or one that existed before, stays.
            if (!had) fs::remove(path, ec);
        }
    } guard{out, fs::exists(out)};
    char name[64];
    // count holds the buffer size in characters; on success it becomes the name's length plus its
    // null.
    DWORD count = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &count));
    EXPECT_STREQ(name, "TestPDF");

    HDC dc = CreateDCA("WINSPOOL", name, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // The destination's own page: letter or A4, at its resolution.
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ASSERT_GT(dpi, 0);
    // Physical width in device pixels over dpi gives inches: 5100 pixels at 600 dpi is 8.5 inches,
    // or 215.9 mm, which is letter.
    const double widthMm = GetDeviceCaps(dc, PHYSICALWIDTH) * 25.4 / dpi;
    EXPECT_TRUE(std::abs(widthMm - 215.9) < 1 || std::abs(widthMm - 210) < 1) << widthMm;
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB);

    // The process id and the clock make the title, and so the PDF's file name, unique to this run.
    const std::string title = "e2e-" + std::to_string(getpid()) + "-" +
                              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    DOCINFOA di{};
    di.cbSize = sizeof di;
    di.lpszDocName = title.c_str();
    std::vector<DWORD> red(64 * 64, 0x00FF0000);
    BITMAPINFO info{};
    // A negative height makes the 64 by 64, 32-bit bitmap top-down, so its first row is drawn at
    // the top.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Drawn to dpi by dpi device pixels at the origin, which makes a one-inch square.
    ASSERT_NE(StretchDIBits(dc, 0, 0, dpi, dpi, 0, 0, 64, 64, red.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    // Wait for the server to finish the job: cups-pdf writes its file while the job runs.
    bool done = false;
    // Up to 600 polls 100 ms apart; cupsGetJobs2 gives the number of active jobs, or -1 on error,
    // so only exactly 0 ends the wait.
    for (int i = 0; i < 600 && !done; ++i) {
        cups_job_t* jobs = nullptr;
        const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "TestPDF", 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active > 0 ? active : 0, jobs);
        done = active == 0;
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(done) << "the job did not end; see " << dir_ / "log/error_log";

    // cups-pdf names the file after the job's title, in the job user's ~/PDF.
    fs::path found;
    // Waits up to 30 seconds more for the file; ec keeps a ~/PDF that does not exist yet from
    // throwing, and the loop just finds nothing.
    for (int i = 0; i < 300 && found.empty(); ++i) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(out, ec))
            if (e.path().filename().string().find(title) != std::string::npos &&
                e.path().extension() == ".pdf")
                found = e.path();
        if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(found.empty()) << "no PDF for " << title << " in " << out << "; see "
                                << dir_ / "log/error_log";
    const std::string pdf = pdf_reader::readFile(found.string());
    const auto pages = pdf_reader::readPdf(pdf);
    // The PDF is removed before the assertions, so a failing one leaves no file behind.
    fs::remove(found);
    ASSERT_EQ(pages.size(), 1u);
    // The red square, an inch wide, at the page's corner.
    const unsigned color = pdf_reader::colorAt(pdf, 0, 36, 36);
    // Loose bounds on each channel: red must be clearly high, green and blue clearly low.
    EXPECT_GT(color >> 16, 0xC0u);
    EXPECT_LT((color >> 8) & 0xFF, 0x40u);
    EXPECT_LT(color & 0xFF, 0x40u);
}

}  // namespace
