// The real program on a real X display (a private Xvfb) whose window is taken
// from it from outside: destroyed, or its connection killed. The game ends
// with the reason, code 1 and its lock removed, never with a crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "demo_copy.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A private X server; it writes its display number into a file of ours once
// it accepts connections.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& numberFile) {
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(numberFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const std::string number = std::to_string(fd);
            execlp("Xvfb", "Xvfb", "-displayfd", number.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // The server is up once the number is there (a minute at most).
        for (int tries = 0; tries < 3000 && display_.empty(); ++tries) {
            std::string text = testsupport::readFile(numberFile);
            if (!text.empty() && text.back() == '\n') display_ = ":" + text.substr(0, text.size() - 1);
            else usleep(20000);
        }
    }
    ~PrivateXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// xdotool's answer, trimmed.
std::string xdotool(const std::string& display, const std::string& arguments) {
    std::string out;
    if (std::FILE* p = popen(("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out.substr(0, out.find('\n'));
}

}  // namespace

TEST(LostWindow, AWindowTakenFromOutsideEndsTheGameWithCodeOneAndNoLock) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are not installed";
    for (const char* how : {"windowclose", "windowkill"}) {
        SCOPED_TRACE(how);
        testsupport::TempDir dir;
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
        PrivateXServer x(dir.file("display.txt"));
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        apptest::RunningGame game(dir.path(), {"VESKARN_REGISTRY=" + dir.file("registry.ini"),
                                               "XDG_RUNTIME_DIR=" + dir.path(), "DISPLAY=" + x.display(),
                                               "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy"});
        ASSERT_TRUE(game.waitForLog("Running menu...")) << game.output() << game.log();
        // No GL driver is loaded: its own threads on the display connection
        // could die with the lost display before the game ends itself.
        const std::string maps = game.mappedFiles();
        for (const char* driver : {"libGL", "libEGL", "_dri.so", "libgallium"})
            EXPECT_EQ(maps.find(driver), std::string::npos) << driver << " is loaded";
        const std::string window = xdotool(x.display(), "search --name Veskarn");
        ASSERT_FALSE(window.empty());
        xdotool(x.display(), std::string(how) + " " + window);
        EXPECT_EQ(game.waitForExit(), 1) << game.output();
        EXPECT_NE(game.output().find("The game lost its display and has to end."), std::string::npos) << game.output();
        EXPECT_NE(game.log().find("Fatal error: The game lost its display"), std::string::npos) << game.log();
        bool lockLeft = false;
        for (const plat::DirEntry& e : plat::listDirectory(dir.file("veskarn"))) lockLeft = lockLeft || !e.isDirectory;
        EXPECT_FALSE(lockLeft);
    }
}
