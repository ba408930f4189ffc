#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_lock.h"
#include "platform/folders.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;
namespace vp = veltrane::platform;

/// Sets or unsets an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Without a runtime folder (ssh, cron, sudo) the lock goes to a folder of the user's own, never
// to the temporary folder that every user can write to.
TEST(FileLockTest, WithoutARuntimeFolderTheLockLiesInTheUsersStateFolder) {
    // The folder table is resolved once per process: here, before $VELTRANE_ROOT is unset, so the
    // tests after this one still find their folders below the test root.
    const std::string home = vp::SystemFolder(vp::kFolderHome);
    const ScopedEnv root("VELTRANE_ROOT", nullptr);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    {
        const ScopedEnv state("XDG_STATE_HOME", nullptr);
        EXPECT_EQ(vp::LockFolder(), home + "/.local/state/Corvanta");
    }
    {
        const ScopedEnv state("XDG_STATE_HOME", "/srv/state/");
        EXPECT_EQ(vp::LockFolder(), "/srv/state/Corvanta");
    }
    {
        const ScopedEnv state("XDG_STATE_HOME", "relative");
        EXPECT_EQ(vp::LockFolder(), home + "/.local/state/Corvanta");
    }
    const ScopedEnv set("XDG_RUNTIME_DIR", "/run/user/1000/");
    EXPECT_EQ(vp::LockFolder(), "/run/user/1000");
}

// A lock file another user owns is refused, not used; the own one locks once at a time.
TEST(FileLockTest, ALockFileAnotherUserOwnsIsRefused) {
    const fs::path folder = fs::temp_directory_path() / ("file-lock-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string own = (folder / "own.lock").string();
    vp::FileLock first;
    vp::FileLock second;
    EXPECT_EQ(first.TryLock(own), 0);
    EXPECT_EQ(second.TryLock(own), EWOULDBLOCK);
    first.Release();
    EXPECT_EQ(second.TryLock(own), 0);
    second.Release();
    if (geteuid() == 0) {
        const std::string foreign = (folder / "foreign.lock").string();
        vp::FileLock made;
        ASSERT_EQ(made.TryLock(foreign), 0);
        made.Release();
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        vp::FileLock refused;
        EXPECT_EQ(refused.TryLock(foreign), EPERM);
        EXPECT_FALSE(refused.Held());
    }
    // A link at the path is never followed, whatever it leads to; a FIFO is no lock file.
    const std::string link = (folder / "link.lock").string();
    fs::create_symlink(own, link);
    vp::FileLock linked;
    EXPECT_EQ(linked.TryLock(link), ELOOP);
    EXPECT_FALSE(linked.Held());
    const std::string pipe = (folder / "pipe.lock").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(linked.TryLock(pipe), EINVAL);
    fs::remove_all(folder);
}

// Another user's lock file is named as theirs whatever its mode: one of mode 0600 (the mode the
// lock files are made with) cannot even be opened by anyone else. Run by a child that leaves root
// for an ordinary user, since root opens every file (only root can make the files of two other
// users, so an ordinary user's run has nothing to check here).
TEST(FileLockTest, AnotherUsersLockFileIsTheirsForAnOrdinaryUser) {
    if (geteuid() != 0) return;
    constexpr uid_t kUser = 65534;
    constexpr uid_t kOtherUser = 65533;
    const fs::path folder = fs::temp_directory_path() / ("file-lock-owner-test-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "own");
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    ASSERT_EQ(chown((folder / "own").c_str(), kUser, kUser), 0);
    struct Case {
        const char* name;
        int mode;  // of a file another user owns; -1: none is made
        int error;
    };
    const Case cases[] = {
        {"theirs-0600.lock", 0600, EPERM}, {"theirs-0666.lock", 0666, EPERM}, {"theirs-0644.lock", 0644, EPERM},
        {"missing.lock", -1, EACCES},  // a folder the user cannot write to: no owner to name
        {"own/mine.lock", -1, 0},
    };
    for (const Case& c : cases) {
        if (c.mode < 0) continue;
        const std::string path = (folder / c.name).string();
        vp::FileLock made;
        ASSERT_EQ(made.TryLock(path), 0);
        made.Release();
        ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0) _exit(2);
        for (const Case& c : cases) {
            vp::FileLock lock;
            const int error = lock.TryLock((folder / c.name).string());
            if (write(results[1], &error, sizeof error) != sizeof error) _exit(3);
        }
        _exit(0);
    }
    close(results[1]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = -1;
        ASSERT_EQ(read(results[0], &error, sizeof error), static_cast<ssize_t>(sizeof error));
        EXPECT_EQ(error, c.error) << strerror(error);
    }
    close(results[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    fs::remove_all(folder);
}

// A child made by fork() alone (as a library makes one to draw a message box in) shares the
// parent's open files; it must not keep the lock once the parent is gone, however it ended.
TEST(FileLockTest, AForkedChildDoesNotKeepTheLockAfterItsParent) {
    const fs::path folder = fs::temp_directory_path() / ("file-lock-fork-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string path = (folder / ("held-" + std::to_string(signal) + ".lock")).string();
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t holder = fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            close(report[0]);
            vp::FileLock lock;
            if (lock.TryLock(path) != 0) _exit(1);
            if (fork() == 0) {
                // Running: whatever the fork does in the child is done. Outlives its parent until the
                // test ends it.
                const pid_t helper = getpid();
                if (write(report[1], &helper, sizeof helper) != sizeof helper) _exit(2);
                close(report[1]);
                for (;;) pause();
            }
            for (;;) pause();
        }
        close(report[1]);
        pid_t helper = -1;
        ASSERT_EQ(read(report[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
        close(report[0]);
        vp::FileLock probe;
        EXPECT_EQ(probe.TryLock(path), EWOULDBLOCK);  // the holder has it
        kill(holder, signal);
        int status = 0;
        ASSERT_EQ(waitpid(holder, &status, 0), holder);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_EQ(kill(helper, 0), 0);  // the helper still runs
        EXPECT_EQ(probe.TryLock(path), 0);
        probe.Release();
        kill(helper, SIGKILL);
    }
    fs::remove_all(folder);
}

}  // namespace
