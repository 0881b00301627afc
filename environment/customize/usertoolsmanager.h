// CUserToolsManager: the user's tools, kept in the settings below "User Interface", shown on the
// Tools menu in place of its "<User defined tools>" entry and run by the commands 38200 to 38299.
#pragma once

#include "cmdtarget.h"
#include "commandmanager.h"
#include "usertool.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class CUserToolsManager : public CCmdTarget
{
  public:
    static constexpr size_t MAX_TOOLS = 100; // commands 38200 to 38299

    // appKey: the application's registry key ("Software\Pellwick\...").
    explicit CUserToolsManager(std::string appKey);

    const std::vector<CUserTool>& GetTools() const { return m_tools; }
    // Replaces the list (beyond MAX_TOOLS the rest is dropped) and refreshes the menu.
    void SetTools(std::vector<CUserTool> tools);

    // The list in the settings: read (false when none is stored) and written as a whole.
    bool LoadState();
    bool SaveState() const;

    // The tools a new user starts with: the kit's toolkit beside osw, the DSP simulator of the
    // SDK and the desktop's file manager on the home folder.
    static std::vector<CUserTool> DefaultTools(const std::string& appDirectory);

    // Start-up: the stored list, or the default tools when it is empty, shown on the menus of
    // commands; message boxes go over owner.
    void Start(CCommandManager* commands, QWidget* owner, const std::string& appDirectory);

    // The menu that shows the tools: the menus holding the "<User defined tools>" command of
    // commands get the tools in its place.
    void SetCommandManager(CCommandManager* commands) { m_pCommands = commands; }
    void UpdateToolsMenu();

    // The window that owns the tools' message boxes.
    void SetOwner(QWidget* owner) { m_pOwner = owner; }

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // The settings key of the list.
    std::string ToolsKey() const;

  private:
    void OnTool(UINT id);
    void OnUpdateTool(CCmdUI* ui);
    void OnUpdateToolsEntry(CCmdUI* ui);

    std::string m_strAppKey;
    std::vector<CUserTool> m_tools;
    // Both belong to the main window, which may go before the application.
    QPointer<CCommandManager> m_pCommands;
    QPointer<QWidget> m_pOwner;
};
