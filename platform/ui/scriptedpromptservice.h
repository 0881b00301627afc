// A prompt service for tests: records every prompt and answers from a script, without a window.
#pragma once

#include "promptservice.h"

#include <deque>
#include <functional>

class CScriptedPromptService : public CPromptService
{
  public:
    enum class Kind { MessageBox, OpenFile, SaveFile, Folder, Beep, OpenFiles };

    struct Prompt {
        Kind kind = Kind::MessageBox;
        std::string text;    // message text, or the dialog's title
        std::string caption; // message caption
        unsigned style = 0;  // message box style, or the beep type
        CFileDialogRequest request;
    };

    // Installs itself as the service in use and restores the previous one when it goes.
    CScriptedPromptService();
    ~CScriptedPromptService() override;
    CScriptedPromptService(const CScriptedPromptService&) = delete;
    CScriptedPromptService& operator=(const CScriptedPromptService&) = delete;

    // Answers given in order; without one, a message box gives its first button (IDOK or IDYES)
    // and a file or folder dialog is cancelled.
    void AnswerMessageBox(int result) { m_boxAnswers.push_back(result); }
    void AnswerFile(std::optional<std::string> path) { m_fileAnswers.push_back(std::move(path)); }
    // The answer of the next dialog that lets several files be chosen (nothing: cancelled). Such a
    // dialog without an answer of its own takes the next AnswerFile as a choice of one file.
    void AnswerFiles(std::optional<std::vector<std::string>> paths)
    {
        m_fileListAnswers.push_back(std::move(paths));
    }
    // The ticks of "Open as read-only", in order, for the open dialogs that offer it (a recorded
    // request's openReadOnly only tells whether it was offered); without one it stays clear.
    void AnswerReadOnly(bool ticked) { m_readOnlyAnswers.push_back(ticked); }
    // Called for every prompt, after it was recorded and before it is answered.
    void OnPrompt(std::function<void(const Prompt&)> handler) { m_onPrompt = std::move(handler); }

    const std::vector<Prompt>& Prompts() const { return m_prompts; }
    std::vector<Prompt> MessageBoxes() const;
    int BeepCount() const;
    void Clear() { m_prompts.clear(); }

    int MessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                   unsigned style) override;
    std::optional<std::string> GetOpenFileName(QWidget* parent,
                                               const CFileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(QWidget* parent,
                                               const CFileDialogRequest& request) override;
    std::optional<std::string> BrowseForFolder(QWidget* parent, const std::string& title,
                                               const std::string& initialFolder) override;
    std::optional<std::vector<std::string>>
    GetOpenFileNames(QWidget* parent, const CFileDialogRequest& request) override;
    void MessageBeep(unsigned type) override;

  private:
    void Record(Prompt prompt);
    std::optional<std::string> NextFile();

    CPromptService* m_previous = nullptr;
    std::vector<Prompt> m_prompts;
    std::deque<int> m_boxAnswers;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::deque<bool> m_readOnlyAnswers;
    std::function<void(const Prompt&)> m_onPrompt;
    std::deque<std::optional<std::vector<std::string>>> m_fileListAnswers;
};
