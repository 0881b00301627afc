// Helpers that the tests share: temporary folders, whole files, environment variables and a
// registry sandbox.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testsupport
{

// A folder of its own under the system's temporary directory, removed with everything in it
// when the object goes. Path() is empty when the folder could not be made.
class TempFolder
{
  public:
    explicit TempFolder(const std::string& prefix = "ostrakine-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// The whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// Replaces the file with the bytes; false when it could not be written completely.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Watches a FIFO while a reader is tried on it: once the deadline has passed, an open of it
// that waits for a writer is set free (the FIFO is opened for reading and writing, which never
// waits, and closed again), so a reader that blocks fails its test instead of hanging it.
// Fired() tells whether that was needed.
class FifoDeadline
{
  public:
    FifoDeadline(std::string path, std::chrono::milliseconds deadline);
    // Ends the watch.
    ~FifoDeadline();
    FifoDeadline(const FifoDeadline&) = delete;
    FifoDeadline& operator=(const FifoDeadline&) = delete;

    bool Fired() const { return m_fired.load(); }

  private:
    std::string m_path;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// Sets (or, without a value, removes) an environment variable and puts back what it was.
class ScopedEnv
{
  public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const std::optional<std::string>& value);

  private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

// Points both registry hives (OSTRAKINE_HKCU and OSTRAKINE_HKLM) at files in a temporary folder
// of their own; the variables are put back and the folder removed at the end. Path() is empty
// when the folder could not be made; the hives then cannot be written at all.
class RegistrySandbox
{
  public:
    explicit RegistrySandbox(const std::string& userHive = "user.reg",
                             const std::string& machineHive = "machine.reg");

    const TempFolder& Folder() const { return m_folder; }
    const std::string& Path() const { return m_folder.Path(); }
    const std::string& UserHive() const { return m_user; }
    const std::string& MachineHive() const { return m_machine; }

  private:
    TempFolder m_folder;
    std::string m_user;
    std::string m_machine;
    ScopedEnv m_userVariable;
    ScopedEnv m_machineVariable;
};

// Runs what in a child process that is the user uid with the group gid and the supplementary
// groups (only root may do this); true when the child became that user and what gave true within
// RunWithDeadline's deadline.
bool RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
               const std::function<bool()>& what);

// Runs what in a child process and gives its exit code (what it returned), or -1 when it did not
// end within the deadline (the child is then killed), -2 when no child could be made and -3 when
// the child ended by a signal: work that hangs fails the test instead of hanging it.
int RunWithDeadline(const std::function<int()>& what,
                    std::chrono::seconds deadline = std::chrono::seconds(20));

} // namespace testsupport
