// The project manager: holds the project templates, opens project files with the template that
// fits best, asks the save questions, answers the project DDE command and shows the project file
// dialogs. The application owns it.
#pragma once

#include "cmdtarget.h"

#include <string>
#include <vector>

class CProject;
class CProjectTemplate;

class CProjectManager
{
  public:
    CProjectManager();
    virtual ~CProjectManager();
    CProjectManager(const CProjectManager&) = delete;
    CProjectManager& operator=(const CProjectManager&) = delete;

    // Loads the template's string and appends it; the manager deletes it at the end when its
    // auto-delete flag is set.
    virtual void AddTemplate(CProjectTemplate* projectTemplate);
    const std::vector<CProjectTemplate*>& GetTemplates() const { return m_templates; }
    // Registers only templates whose project string has a registry file type id: none here, and
    // the desktop's file types are installed with the program, so nothing is written.
    virtual void RegisterShellFileTypes(bool compatibility);
    // Opens path (one leading double quote and everything from the last one on are dropped) with
    // the best template; a project that is open already is closed and opened again. nullptr
    // when nothing was opened.
    virtual CProject* OpenProjectFile(const std::string& path);
    virtual bool SaveAllModified();
    virtual void CloseAllProjects(bool endSession);
    virtual int GetOpenProjectCount() const;
    // The project file dialog: fileName in (proposal) and out (the choice); false when
    // cancelled.
    virtual bool DoPromptFileName(std::string& fileName, UINT titleId, unsigned flags, bool open,
                                  CProjectTemplate* projectTemplate);
    // `[open("path")`: a path with a template's extension (compared without regard to case) is
    // opened as a project, whatever the opening gives; false for any other command.
    virtual bool OnDDECommand(const std::string& command);
    virtual void OnFileNew();
    virtual void OnFileOpen();

    // Offers a command to every open project of every template in order (the application's
    // routing after its own handlers).
    bool RouteCmdMsg(UINT id, int code, CCmdUI* ui);

  private:
    std::vector<CProjectTemplate*> m_templates;
};
