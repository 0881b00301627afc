// Shared pieces of the build tests: an output view and an output document that keep what they
// are given, whole files, a registry seeded with the kit's mounts, and the kit's root link.
#pragma once

#include "outputinforeceiver.h"
#include "outputlinesink.h"
#include "testsupport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace buildtest
{

// The build view: lines with their images.
class CMemoryLineSink : public COutputLineSink
{
  public:
    int AddLine(const std::string& line, int image = -1) override;
    void SetItemImage(int item, int image) override;
    void Clear() override;

    std::vector<std::string> Lines() const;
    std::vector<int> Images() const;
    // Waits until a line that contains the text has arrived; false after the time-out.
    bool WaitForLine(const std::string& text, std::chrono::milliseconds timeout) const;

  private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::vector<int> m_images;
};

// The output document's part in a build: keeps every record, and marks each record's line in
// the view by its kind (1 error, 2 warning, 3 an "In file included from" note, 0 else).
class CRecordingReceiver : public COutputInfoReceiver
{
  public:
    explicit CRecordingReceiver(COutputLineSink* view = nullptr) : m_view(view) {}

    void AddOutputInfo(const COutputInfo& info) override;
    void ClearOutputInfos() override;

    std::vector<COutputInfo> Records() const;
    int ClearCount() const;

  private:
    COutputLineSink* m_view;
    mutable std::mutex m_lock;
    std::vector<COutputInfo> m_records;
    int m_clears = 0;
};

// Writes the file, making the folders above it, and marks it executable when asked to.
void WriteFile(const std::string& path, const std::string& text, bool executable = false);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Points the registry at temporary hives that hold the cygdrive prefix "/cygdrive", the root
// mount "/" with the native folder "/", and "/Ostrakine.sdk" with the native folder sdkDir
// (when given), and reads the mount table. Done once per test program.
void SeedMounts(const std::string& sdkDir = std::string());

// "/Ostrakine.sdk" leading to the stand-in kit while a suite runs, put back as it was found
// afterwards. Test programs of other build folders that need the link take turns: each holds a
// lock on the root folder while its link is in place.
class CKitLink
{
  public:
    // Empty when the link leads to the kit, else why it does not.
    std::string Make(const std::string& kitDir);
    // Takes a link at "/Ostrakine.sdk" away while the suite runs, as on a machine where the kit
    // was never set up; empty when nothing is there now, else why (a kit that is no link stays).
    // Restore puts the link back, and removes what the suite made there meanwhile.
    std::string Clear();
    void Restore();

  private:
    // Empty when this program holds the lock on the root folder, else why not.
    std::string Lock();

    // Made beside and renamed over, so that "/Ostrakine.sdk" is never missing meanwhile.
    static bool Point(const std::string& target);

    int m_lock = -1;
    bool m_changed = false;
    bool m_existed = false;
    std::string m_previous;
};

} // namespace buildtest
