// The real program on a private Xvfb, ended while the GPU warning is up: SDL draws that box in a
// child made by fork(), which outlives the killed program; the next start must get the lock all
// the same.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program/program_fixture.h"
#include "tests/gui/window/xvfb_session.h"

using namespace veltrane;

namespace {

/// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* folder = opendir("/proc");
    if (folder == nullptr) return children;
    while (const dirent* entry = readdir(folder)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets, so count from the last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent && state != 'Z')
            children.push_back(pid);
    }
    closedir(folder);
    return children;
}

class ProgramGpuWarningTest : public ProgramTest {
protected:
    static void SetUpTestSuite() { session = new windowtest::XvfbSession("1280x1024x24"); }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    void SetUp() override {
        if (!session->SkipReason().empty()) GTEST_SKIP() << "no display: " << session->SkipReason();
        ProgramTest::SetUp();
        env["DISPLAY"] = session->DisplayName();
        // OpenGL is asked for whatever the renderer, and EGL finds no driver at all: the window's
        // context cannot be made, as on a machine without a GPU, and the warning comes up.
        env["VELTRANE_FORCE_OPENGL"] = "1";
        env["__EGL_VENDOR_LIBRARY_FILENAMES"] = root.File("no-driver.json");
    }
    static inline windowtest::XvfbSession* session = nullptr;
};

TEST_F(ProgramGpuWarningTest, AProgramEndedWhileTheWarningIsUpLeavesTheLockFree) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
        const pid_t program = Start({});
        ASSERT_NE(program, 0);
        // The box's process is the program's only child; it comes once the context has failed, and
        // the box is up once the screen shows a window (the program's own window waits for it).
        std::vector<pid_t> children;
        for (int i = 0; i < 600 && (children.empty() || session->ShownTopLevelWindows() == 0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (children.empty() && Has(Log(), "OpenGL context failed, drawing in software: "))
                children = ChildrenOf(program);
        }
        EXPECT_EQ(session->ShownTopLevelWindows(), 1);
        kill(program, signal);
        int status = 0;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        ASSERT_EQ(children.size(), 1u) << Log();
        const pid_t box = children[0];
        EXPECT_EQ(kill(box, 0), 0);  // the box is still up, its parent gone
        const Outcome next = Run({"/silent", "/help"});
        EXPECT_EQ(next.exitCode, 3) << next.err << Log();
        EXPECT_FALSE(Has(Log(), kSecond)) << Log();
        kill(box, SIGKILL);
        for (int i = 0; i < 400 && session->ShownTopLevelWindows() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace
