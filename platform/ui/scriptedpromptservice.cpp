// Scripted answers to prompts, for tests.
#include "scriptedpromptservice.h"

// Takes the place of the service in use for its lifetime and answers from queues filled
// beforehand. Each prompt passes through Record, which stores it and runs the handler, and only
// then is an answer taken, so the handler can still queue the answer to the very prompt it sees.
// Message boxes, single files, file lists and read-only ticks have separate queues; the open, save
// and folder dialogs share the single-file one, so its answers must be queued in the order the
// dialogs appear.
CScriptedPromptService::CScriptedPromptService() : m_previous(SetPromptService(this)) {}

// Nested instances must go in reverse order of creation, or this puts back a service that has
// already gone.
CScriptedPromptService::~CScriptedPromptService()
{
    SetPromptService(m_previous);
}

std::vector<CScriptedPromptService::Prompt> CScriptedPromptService::MessageBoxes() const
{
    std::vector<Prompt> boxes;
    for (const Prompt& prompt : m_prompts)
        if (prompt.kind == Kind::MessageBox)
            boxes.push_back(prompt);
    return boxes;
}

int CScriptedPromptService::BeepCount() const
{
    int count = 0;
    for (const Prompt& prompt : m_prompts)
        count += prompt.kind == Kind::Beep;
    return count;
}

void CScriptedPromptService::Record(Prompt prompt)
{
    // The handler gets the parameter and not the stored element, because a prompt raised inside
    // the handler may grow the vector and move its elements.
    m_prompts.push_back(prompt);
    if (m_onPrompt)
        m_onPrompt(prompt);
}

// An exhausted queue and a queued nullopt look the same to the caller: both cancel the dialog.
std::optional<std::string> CScriptedPromptService::NextFile()
{
    if (m_fileAnswers.empty())
        return std::nullopt;
    std::optional<std::string> answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return answer;
}

int CScriptedPromptService::MessageBox(QWidget*, const std::string& text,
                                       const std::string& caption, unsigned style)
{
    Record({Kind::MessageBox, text, caption, style, {}});
    if (!m_boxAnswers.empty()) {
        const int answer = m_boxAnswers.front();
        m_boxAnswers.pop_front();
        return answer;
    }
    // The mask drops icon and default-button bits, so MB_YESNO combined with an icon still gives
    // IDYES.
    const unsigned type = style & MB_TYPEMASK;
    return type == MB_YESNO || type == MB_YESNOCANCEL ? IDYES : IDOK;
}

std::optional<std::string>
CScriptedPromptService::GetOpenFileName(QWidget*, const CFileDialogRequest& request)
{
    Record({Kind::OpenFile, request.title, {}, 0, request});
    // A tick is used up only by a dialog that offers the choice, even if that dialog is then
    // cancelled.
    if (request.openReadOnly) {
        *request.openReadOnly = !m_readOnlyAnswers.empty() && m_readOnlyAnswers.front();
        if (!m_readOnlyAnswers.empty())
            m_readOnlyAnswers.pop_front();
    }
    return NextFile();
}

std::optional<std::string>
CScriptedPromptService::GetSaveFileName(QWidget*, const CFileDialogRequest& request)
{
    Record({Kind::SaveFile, request.title, {}, 0, request});
    return NextFile();
}

std::optional<std::string> CScriptedPromptService::BrowseForFolder(QWidget*,
                                                                   const std::string& title,
                                                                   const std::string& initialFolder)
{
    // The arguments are packed into a request so that a test can check the initial folder in the
    // recorded prompt.
    CFileDialogRequest request;
    request.title = title;
    request.initialFolder = initialFolder;
    Record({Kind::Folder, title, {}, 0, request});
    return NextFile();
}

std::optional<std::vector<std::string>>
CScriptedPromptService::GetOpenFileNames(QWidget*, const CFileDialogRequest& request)
{
    Record({Kind::OpenFiles, request.title, {}, 0, request});
    if (!m_fileListAnswers.empty()) {
        std::optional<std::vector<std::string>> answer = m_fileListAnswers.front();
        m_fileListAnswers.pop_front();
        // A choice of no files counts as cancelled, so a caller that gets a list finds at least
        // one path in it.
        if (answer && answer->empty())
            return std::nullopt;
        return answer;
    }
    if (std::optional<std::string> path = NextFile())
        return std::vector<std::string>{*path};
    return std::nullopt;
}

void CScriptedPromptService::MessageBeep(unsigned type)
{
    Record({Kind::Beep, {}, {}, type, {}});
}
