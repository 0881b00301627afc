// The text of one source document: lines of bytes with a flag word each, the undo history, the
// line-end style of its file, and the views that show it.
#pragma once

#include "linearray.h"
#include "savefile.h"
#include "textpos.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CTextBufferListener;
class EditContext;

// Line-end styles. LineEndDetect asks Load to find the style in the file; passed to Save it
// keeps the buffer's own style.
enum LineEndStyle : int {
    LineEndDetect = -1,
    LineEndDos = 0,  // "\r\n"
    LineEndUnix = 1, // "\n"
    LineEndMac = 2,  // "\n\r"
};

// Line flags.
constexpr uint32_t LF_BOOKMARK_0 = 0x1; // numbered bookmark n is bit n, up to LF_BOOKMARK_9
constexpr uint32_t LF_BOOKMARK_9 = 0x200;
constexpr uint32_t LF_MARKED = 0x40000;
constexpr uint32_t LF_BOOKMARK = 0x80000;
constexpr uint32_t LF_BOOKMARK_N(int n)
{
    return LF_BOOKMARK_0 << n;
}

// Update hints sent with every change.
constexpr unsigned UPD_LINE_TEXT = 0x0001;
constexpr unsigned UPD_LINES = 0x0002;
constexpr unsigned UPD_ONE_LINE = 0x0100;
constexpr unsigned UPD_FLAGS = 0x0200;
constexpr unsigned UPD_RESET = 0x1000;

// Undo record flags.
constexpr uint32_t UNDO_INSERT = 0x1;
constexpr uint32_t UNDO_GROUP_START = 0x100;

struct UndoRecord {
    uint32_t flags = 0;
    TextPos start;
    TextPos end;
    int action = 0;
    std::string text; // inserted text as passed in, or deleted text with "\r\n" between lines
};

class CTextBuffer
{
  public:
    // The editing command that made a change; names the undo and redo steps.
    enum EditAction : int {
        Unknown = 0,
        Paste = 1,
        DeleteSelection = 2,
        Cut = 3,
        Typing = 4,
        Backspace = 5,
        Indent = 6,
        DragAndDrop = 7,
        Replace = 8,
        Delete = 9,
        AutoIndent = 10,
    };

    static constexpr int kUndoLimit = 1024;
    static constexpr int kReadBlockSize = 32768;

    CTextBuffer();
    virtual ~CTextBuffer();
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;

    // Filling and emptying.
    bool CreateEmpty(int style = LineEndDos);
    void Clear();
    // Told between the blocks of a load how many bytes of the file are in; false stops the load,
    // which then fails.
    using LoadProgress = std::function<bool(long long done, long long total)>;
    // Called once during the load of a large file into an empty buffer, when its first lines
    // are in: the buffer then holds those lines, read-only, so that views can show them while
    // the rest is read.
    using LoadFirstScreen = std::function<void()>;
    // Files at least this large show their first lines while the rest loads, and this many
    // lines (or the first block of this many bytes) make that first screen.
    static constexpr long long kFirstScreenFileSize = 4LL << 20;
    static constexpr int kFirstScreenLines = 512;
    static constexpr long long kFirstScreenBytes = 1LL << 20;
    // Loads a file. On failure the buffer keeps the text, history and state it had (an empty
    // buffer that showed a first screen is empty again).
    bool Load(const std::string& path, int style = LineEndDetect, const LoadProgress& progress = {},
              const LoadFirstScreen& firstScreen = {});
    // Whether the buffer shows the first lines of a file whose load is still going on.
    bool IsLoading() const { return m_loading; }
    // Writes the text through CSaveFile (savefile.h): a failed save leaves the target as it
    // was, and a write-protected target is refused. style -1 keeps the buffer's style. An empty
    // buffer writes an empty file. expected is the file's identity when it was read, when known:
    // a link planted in its place since is never written through. GetSaveError says why the
    // last save was refused when the path no longer led to that file (empty otherwise).
    bool Save(const std::string& path, int style = LineEndDetect, bool clearModified = true,
              const CSaveFile::Identity* expected = nullptr);
    const std::string& GetSaveError() const { return m_saveError; }
    bool IsInitialized() const { return m_initialized; }

    // State.
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly = true) { m_readOnly = readOnly; }
    bool IsModified() const { return m_modified; }
    virtual void SetModified(bool modified = true);
    int GetLineEndStyle() const { return m_lineEndStyle; }
    TextPos GetLastChange() const { return m_lastChange; }

    // Lines.
    int GetLineCount() const { return m_lines.GetSize(); }
    int GetLineLength(int line) const { return m_lines[line].length; }
    // The line's bytes, not terminated; valid until the next change.
    const char* GetLineText(int line) const { return m_lines[line].text; }
    std::string_view GetLine(int line) const
    {
        return {m_lines[line].text, static_cast<size_t>(m_lines[line].length)};
    }
    uint32_t GetLineFlags(int line) const { return m_lines[line].flags; }
    int FindLineWithFlag(uint32_t flag) const;
    void ChangeLineFlag(int line, uint32_t flag, bool set, bool unique);
    int NextBookmark(int line) const;
    int PreviousBookmark(int line) const;
    void CopyRange(int startLine, int startColumn, int endLine, int endColumn, std::string& out,
                   std::string_view lineEnd = "\r\n") const;

    // Views.
    void AttachView(CTextBufferListener* view);
    void DetachView(CTextBufferListener* view);
    void BroadcastUpdate(CTextBufferListener* source, const EditContext* context, unsigned hint,
                         int line);

    // Whether the range (start before or at end) lies inside the text; edits of a range outside
    // it are refused.
    bool IsValidRange(int startLine, int startColumn, int endLine, int endColumn) const;
    // Changes without undo. Both refuse, changing nothing, while the buffer is read-only.
    // The text may hold any byte: a CR (and an LF right after it) breaks the line.
    bool RawInsert(CTextBufferListener* source, int line, int column, std::string_view text,
                   int& endLine, int& endColumn);
    bool RawDelete(CTextBufferListener* source, int startLine, int startColumn, int endLine,
                   int endColumn);

    // Undoable changes, used by every editing command.
    bool InsertString(CTextBufferListener* source, int line, int column, std::string_view text,
                      int& endLine, int& endColumn, int action = Unknown);
    bool DeleteRange(CTextBufferListener* source, int startLine, int startColumn, int endLine,
                     int endColumn, int action = Unknown);

    // Undo history.
    void OpenUndoGroup(bool merge = false);
    void CloseUndoGroup(CTextBufferListener* source = nullptr);
    bool CanUndo() const;
    bool CanRedo() const;
    // Both do nothing and return false when there is nothing to do or the buffer is read-only.
    bool Undo(TextPos& cursor);
    bool Redo(TextPos& cursor);
    void UndoText(std::string& out) const;
    void RedoText(std::string& out) const;
    virtual bool ActionText(int action, std::string& out) const;

    // History inspection, for the views' command states and for tests.
    int GetUndoPosition() const { return m_undoPosition; }
    int GetUndoRecordCount() const { return static_cast<int>(m_undo.size()); }
    const UndoRecord& GetUndoRecord(int index) const { return m_undo[index]; }
    // The undo position at which the text equals the saved file, or -1 when no position of the
    // history gives that text any more.
    int GetSavedPosition() const { return m_savedPosition; }

  private:
    void RecordUndo(bool insertion, TextPos start, TextPos end, std::string text, int action);
    void UpdateModifiedFromHistory();
    void ResetHistory();
    // Puts the first lines read by a load into the empty buffer, read-only.
    void ShowFirstScreen(const CLineArray& lines, int style);

    bool m_initialized = false;
    bool m_loading = false;
    bool m_readOnly = false;
    bool m_modified = false;
    int m_lineEndStyle = LineEndDos;
    std::string m_saveError;
    int m_undoLimit = kUndoLimit;
    CLineArray m_lines;
    std::deque<UndoRecord> m_undo;
    int m_undoPosition = 0;
    int m_savedPosition = 0;
    bool m_groupOpen = false;
    bool m_nextStartsGroup = false;
    TextPos m_lastChange{-1, -1};
    std::vector<CTextBufferListener*> m_views;
};
