// Searches the files of a folder (and its subfolders) for lines holding a text or a regular
// expression, on a thread of its own, and reports them to a handler.
#pragma once

#include "fastlinesearch.h"
#include "sortarray.h"

#include <boost/regex.hpp>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CFileGrepHandler;

class CFileGrep
{
  public:
    // The flag word of Start.
    enum : unsigned {
        kThread = 0x01, // run on a thread of its own, else inside Start
        kWholeWord = 0x02,
        kMatchCase = 0x04,
        kRegularExpression = 0x08, // else the text is searched literally
        kSubfolders = 0x10,
    };

    CFileGrep() = default;
    // Asks a running search to stop and waits for its thread.
    virtual ~CFileGrep();
    CFileGrep(const CFileGrep&) = delete;
    CFileGrep& operator=(const CFileGrep&) = delete;

    // 1 when the search was started (or, without kThread, carried out); 0 when a search still
    // runs, the expression cannot be compiled or the thread cannot be made. The handler must
    // outlive the search.
    int Start(CFileGrepHandler* handler, const std::string& text, const std::string& fileTypes,
              const std::string& directory, unsigned flags);

    bool IsBusy() const { return m_busy.load(); }
    // Asks a running search to end early; it still reports OnFinished with the hits so far.
    void RequestStop() { m_stop.store(true); }
    // Waits until the search thread has ended. Never call it from a handler operation.
    void Wait();

    // The patterns of the file types: separated by ";", ",", blank or tab; a piece of fewer than
    // two characters (a lone "*") is dropped.
    static void SplitFileTypes(const std::string& text, std::vector<std::string>& patterns);
    // Adds the regular files of the folder that match any pattern (and, with subfolders, of
    // every folder below it, each visited once however many links lead there) to the set, in
    // byte order of their paths, without duplicates. /proc, /sys and /dev are entered only when
    // the folder lies in them; a folder that cannot be listed is reported as OnFileUnreadable.
    void CollectFiles(const std::vector<std::string>& patterns, const std::string& folder,
                      CSortArray<std::string>& files);
    // Reports the matching lines of one file, read in bounded pieces, or OnFileUnreadable when
    // it is no regular file, cannot be read, or the expression gives up on one of its lines.
    void SearchFile(const std::string& path);

    int GetHitCount() const { return m_hitCount; }
    // Whether the last Start chose the automaton search over the library's line by line.
    bool UsesFastSearch() const { return m_useFast; }

    // A line is matched on its first kMaxMatchedLine bytes; the rest of a longer line is passed
    // over. Files are read kReadPiece bytes at a time, so a search holds no more than the two.
    static constexpr size_t kMaxMatchedLine = 1 << 20;
    static constexpr size_t kReadPiece = 1 << 20;

  private:
    int Run();
    void CollectFolder(const std::vector<std::string>& patterns, const std::string& folder,
                       const std::string& real, std::vector<std::string>& files,
                       std::set<std::pair<unsigned long, unsigned long>>& visited);
    // False when the expression threw while matching.
    bool SearchBytes(const std::string& path, const char* data, const char* end);
    void ReportHit(const std::string& path, int lineNumber, const char* begin, const char* end);

    CFileGrepHandler* m_handler = nullptr;
    boost::regex m_regex;
    // Kept from line to line, so that a search does not allocate its results per line.
    boost::match_results<const char*> m_match;
    std::string m_fileTypes;
    std::string m_directory;
    bool m_wholeWord = false;
    bool m_matchCase = false;
    bool m_regularExpression = false;
    bool m_subfolders = false;
    int m_hitCount = 0;

    // A literal every matching line holds (folded to lower case when case does not count);
    // lines without it are never handed to the expression. Empty: no such filter.
    std::string m_literal;
    bool m_foldLiteral = false;
    // The literal alone decides (no whole word): the expression is not run at all.
    bool m_literalOnly = false;
    std::string m_folded;
    // The automaton search, when it reads the expression as the library does.
    CFastLineSearch m_fast;
    bool m_useFast = false;
    // The piece of the file being searched and the number of its first line.
    std::string m_buffer;
    int m_lineNumber = 1;
    // The chosen folder itself lies in /proc, /sys or /dev: then the walk may stay there.
    bool m_insideSystemTree = false;

    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
