// The user's tools: settings, Tools menu and tool commands.
#include "usertoolsmanager.h"

#include "commandids.h"
#include "commandmanager.h"
#include "cygwinmounts.h"
#include "pathhelpers.h"
#include "registrystore.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace
{

// Below the application key, beside the rest of the workspace state.
constexpr const char* TOOLS_KEY = "User Interface\\Tools";

// Names count from 1: index 0 is Tool1 and index 99 is Tool100.
std::string ToolKeyName(size_t index)
{
    return "Tool" + std::to_string(index + 1);
}

// A missing value and one that cannot be read as a string both give an empty string.
std::string ReadString(const RegKeyNode& key, const char* name)
{
    const RegValue* value = key.FindValue(name);
    const auto text = value ? value->AsString() : std::nullopt;
    return text ? *text : std::string();
}

} // namespace

CUserToolsManager::CUserToolsManager(std::string appKey) : m_strAppKey(std::move(appKey)) {}

std::string CUserToolsManager::ToolsKey() const
{
    return m_strAppKey + "\\" + TOOLS_KEY;
}

// Takes the list by value and moves it in. LoadState and Start also come through here, so the size
// limit and the menu refresh hold for them too.
void CUserToolsManager::SetTools(std::vector<CUserTool> tools)
{
    if (tools.size() > MAX_TOOLS)
        tools.resize(MAX_TOOLS);
    m_tools = std::move(tools);
    UpdateToolsMenu();
}

// Returns false before touching m_tools when nothing is stored, so the present list survives.
bool CUserToolsManager::LoadState()
{
    const auto hive = registry::Load(RegHive::CurrentUser);
    const RegKeyNode* key = hive ? hive->Root().FindKey(ToolsKey()) : nullptr;
    if (!key)
        return false;
    std::vector<CUserTool> tools;
    for (size_t i = 0; i < MAX_TOOLS; ++i) {
        const RegKeyNode* entry = key->FindKey(ToolKeyName(i));
        // The first missing number ends the list: with Tool1, Tool2 and Tool4 stored, two tools
        // are loaded. SaveState numbers them without gaps.
        if (!entry)
            break;
        CUserTool tool;
        tool.m_strLabel = ReadString(*entry, "Label");
        tool.m_strCommand = ReadString(*entry, "Command");
        tool.m_strArguments = ReadString(*entry, "Arguments");
        tool.m_strInitialDirectory = ReadString(*entry, "InitialDirectory");
        tools.push_back(std::move(tool));
    }
    SetTools(std::move(tools));
    return true;
}

bool CUserToolsManager::SaveState() const
{
    const std::string keyPath = ToolsKey();
    // The list is written whole in one change of the file: never half an old and half a new one.
    return registry::Update(RegHive::CurrentUser, [&](RegHiveTree& tree) {
        // Without this, going from five tools to three would leave Tool4 and Tool5 behind, and
        // LoadState would read them as part of the list.
        tree.Root().DeleteKey(keyPath);
        RegKeyNode& key = tree.Root().CreateKey(keyPath);
        for (size_t i = 0; i < m_tools.size(); ++i) {
            const CUserTool& tool = m_tools[i];
            RegKeyNode& entry = key.CreateKey(ToolKeyName(i));
            entry.SetValue("Label", RegValue::String(tool.m_strLabel));
            entry.SetValue("Command", RegValue::String(tool.m_strCommand));
            entry.SetValue("Arguments", RegValue::String(tool.m_strArguments));
            entry.SetValue("InitialDirectory", RegValue::String(tool.m_strInitialDirectory));
        }
        return true;
    });
}

std::vector<CUserTool> CUserToolsManager::DefaultTools(const std::string& appDirectory)
{
    // Arguments and initial directory are not set for any of the three.
    std::vector<CUserTool> tools(3);
    tools[0].m_strLabel = "Ostrakine Toolkit";
    tools[0].m_strCommand = JoinPath(appDirectory, "toolkit");
    tools[1].m_strLabel = "DSP56303 Simulator";
    tools[1].m_strCommand = TranslateCygwinPath("/Ostrakine.sdk/bin/dsp56303/gui56300.exe");
    // The desktop's file manager: the home folder, which the opener shows in it.
    tools[2].m_strLabel = "File Manager";
    tools[2].m_strCommand = QDir::homePath().toStdString();
    return tools;
}

void CUserToolsManager::Start(CCommandManager* commands, QWidget* owner,
                              const std::string& appDirectory)
{
    // Set before loading, because LoadState and SetTools refresh the menu through this pointer.
    m_pCommands = commands;
    m_pOwner = owner;
    LoadState();
    // Tests the list and not the result of LoadState, so a stored but empty list gets the default
    // tools as well. They are not written to the settings here.
    if (m_tools.empty())
        SetTools(DefaultTools(appDirectory));
    // Needed when nothing is stored but SetTools filled the list earlier: neither step above has
    // then refreshed the menus of this command manager.
    UpdateToolsMenu();
}

// Rebuilds the tool items in each menu that holds the placeholder entry. It can run any number of
// times, since the old items are taken out before the new ones go in.
void CUserToolsManager::UpdateToolsMenu()
{
    if (!m_pCommands)
        return;
    QAction* entry = m_pCommands->FindAction(ID_TOOLS_ENTRY);
    if (!entry)
        return;
    // The entry only marks the place of the tools.
    entry->setVisible(false);
    // An action can also sit on tool bars or other widgets; only menus are filled.
    for (QObject* object : entry->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(object);
        if (!menu)
            continue;
        // actions() returns a copy of the list, so removing items inside the loop does not disturb
        // it.
        for (QAction* action : menu->actions()) {
            const UINT id = CCommandManager::CommandId(action);
            // Checks the whole id range and not just the present count, because the list may have
            // been longer at the last refresh.
            if (id >= ID_USER_TOOL_FIRST && id <= ID_USER_TOOL_LAST)
                menu->removeAction(action);
        }
        for (size_t i = 0; i < m_tools.size(); ++i) {
            // The id follows the position: the third tool gets 38202. The same action is therefore
            // relabelled when the list changes.
            QAction* action = m_pCommands->Action(ID_USER_TOOL_FIRST + static_cast<UINT>(i));
            action->setText(QString::fromStdString(m_tools[i].m_strLabel));
            action->setStatusTip(QString::fromStdString(m_tools[i].m_strCommand));
            action->setEnabled(true);
            // Each tool goes directly before the placeholder and so after the tools already
            // inserted, which keeps the list's order.
            menu->insertAction(entry, action);
        }
    }
}

// The map is built once and shared by all instances. The whole id range leads to one handler,
// which works out the tool from the id.
bool CUserToolsManager::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    using E = CCmdEntry<CUserToolsManager>;
    static const CCmdMap<CUserToolsManager> map = {
        E::Range(ID_USER_TOOL_FIRST, ID_USER_TOOL_LAST, &CUserToolsManager::OnTool,
                 &CUserToolsManager::OnUpdateTool),
        E::Update(ID_TOOLS_ENTRY, &CUserToolsManager::OnUpdateToolsEntry),
    };
    return DispatchCmdMsg(this, map, id, code, ui);
}

void CUserToolsManager::OnTool(UINT id)
{
    // With three tools, 38202 gives index 2 and runs, while 38203 gives 3 and is ignored.
    const size_t index = id - ID_USER_TOOL_FIRST;
    if (index >= m_tools.size())
        return;
    // A copy: the tool's message boxes may let the list change under it.
    const CUserTool tool = m_tools[index];
    tool.Invoke(m_pOwner);
}

void CUserToolsManager::OnUpdateTool(CCmdUI* ui)
{
    // The same bound as in OnTool, so that exactly the ids with a tool behind them are enabled.
    ui->Enable(ui->m_nID - ID_USER_TOOL_FIRST < m_tools.size());
}

void CUserToolsManager::OnUpdateToolsEntry(CCmdUI* ui)
{
    // The menu is about to show: it lists the tools as they are now.
    if (ui->IsMenuItem())
        UpdateToolsMenu();
    // The entry is a placeholder with no command of its own, so it stays disabled.
    ui->Enable(false);
}
