// The kit's own tool bars as the user edited them.
#include "builtintoolbars.h"

#include "registrystore.h"
#include "toolbareditor.h"

#include <QToolBar>

namespace
{

// Keeps each tool bar together with the definition it was created from, so that the current
// buttons can be compared with the original ones or put back. The bar itself holds the current
// buttons: edits refill it, and SaveState reads them from it. LoadState visits only bars that
// already exist, so Create has to come first. SetButtons, Reset and LoadState announce their
// changes through buttonsChanged, but Create does not.
constexpr const char* CTRLBAR_KEY = "CtrlBar";
constexpr const char* BUTTONS_VALUE = "Buttons";

} // namespace

CBuiltInToolbars::CBuiltInToolbars(std::string appKey, CCommandManager* commands, QObject* parent)
    : QObject(parent), m_strAppKey(std::move(appKey)), m_pCommands(commands)
{
}

CBuiltInToolbars::~CBuiltInToolbars() = default;

const CBuiltInToolbars::Bar* CBuiltInToolbars::Find(UINT id) const
{
    for (const Bar& bar : m_bars)
        if (bar.resource.id == id)
            return &bar;
    return nullptr;
}

QToolBar* CBuiltInToolbars::Create(const CToolBarDef& resource)
{
    // An id that is already in use gives null, not the existing bar.
    if (!m_pCommands || Find(resource.id))
        return nullptr;
    // The bar is built empty and then filled by the editor, the same way as in every later change.
    QToolBar* bar = m_pCommands->BuildToolBar({resource.id, resource.title, {}});
    if (!bar)
        return nullptr;
    m_bars.push_back({resource, bar});
    CToolBarEditor::Fill(bar, resource.buttons, m_pCommands, m_makeControl);
    return bar;
}

QToolBar* CBuiltInToolbars::GetBar(UINT id) const
{
    const Bar* bar = Find(id);
    // Null means either an unknown id or an entry that no longer has its bar.
    return bar ? bar->bar.data() : nullptr;
}

std::vector<UINT> CBuiltInToolbars::GetIds() const
{
    std::vector<UINT> ids;
    for (const Bar& bar : m_bars)
        ids.push_back(bar.resource.id);
    return ids;
}

std::vector<UINT> CBuiltInToolbars::GetResourceButtons(UINT id) const
{
    const Bar* bar = Find(id);
    return bar ? bar->resource.buttons : std::vector<UINT>();
}

std::vector<UINT> CBuiltInToolbars::GetButtons(UINT id) const
{
    return CToolBarEditor::Buttons(GetBar(id));
}

// Changes the bar only; the new list reaches the registry with the next SaveState.
bool CBuiltInToolbars::SetButtons(UINT id, const std::vector<UINT>& buttons)
{
    QToolBar* bar = GetBar(id);
    if (!bar)
        return false;
    CToolBarEditor::Fill(bar, buttons, m_pCommands, m_makeControl);
    emit buttonsChanged(id);
    return true;
}

bool CBuiltInToolbars::Reset(UINT id)
{
    const Bar* bar = Find(id);
    if (!bar || !bar->bar)
        return false;
    CToolBarEditor::Fill(bar->bar, bar->resource.buttons, m_pCommands, m_makeControl);
    // Removes the stored list at once, so a later LoadState doesn't bring the edited buttons back.
    // Without an application key only the bar is refilled.
    if (!m_strAppKey.empty())
        registry::DeleteKey(RegHive::CurrentUser, Key(id));
    emit buttonsChanged(id);
    return true;
}

std::string CBuiltInToolbars::Key(UINT id) const
{
    // Application key "App" and id 5 give "App\CtrlBar\Toolbar5".
    return m_strAppKey + "\\" + CTRLBAR_KEY + "\\Toolbar" + std::to_string(id);
}

std::vector<UINT> CBuiltInToolbars::ParseButtons(const std::string& text) const
{
    std::vector<UINT> buttons;
    // Drops commands that are not in m_known; an empty m_known lets everything through, and 0
    // always passes. With 10 and 30 known, the list 10, 0, 20, 0, 30 becomes 10, 0, 0, 30, which
    // is why the separators are tidied afterwards.
    for (UINT command : CToolBarEditor::ParseButtonsText(text))
        if (command == 0 || m_known.empty() || m_known.count(command))
            buttons.push_back(command);
    return CToolBarEditor::TidySeparators(buttons);
}

void CBuiltInToolbars::LoadState()
{
    if (m_strAppKey.empty())
        return;
    const auto hive = registry::Load(RegHive::CurrentUser);
    if (!hive)
        return;
    for (const Bar& bar : m_bars) {
        const RegKeyNode* key = hive->Root().FindKey(Key(bar.resource.id));
        const RegValue* value = key ? key->FindValue(BUTTONS_VALUE) : nullptr;
        const std::optional<std::string> text = value ? value->AsString() : std::nullopt;
        // No list, or one that is not text: the resource's buttons.
        if (!text || !bar.bar)
            continue;
        CToolBarEditor::Fill(bar.bar, ParseButtons(*text), m_pCommands, m_makeControl);
        emit buttonsChanged(bar.resource.id);
    }
}

bool CBuiltInToolbars::SaveState() const
{
    if (m_strAppKey.empty())
        return false;
    return registry::Update(RegHive::CurrentUser, [&](RegHiveTree& tree) {
        for (const Bar& bar : m_bars) {
            const std::string key = Key(bar.resource.id);
            const std::vector<UINT> buttons = CToolBarEditor::Buttons(bar.bar);
            // A bar that matches its definition gets no stored list, so LoadState leaves it with
            // the buttons of its definition, even if that definition has changed by then.
            if (!bar.bar || buttons == bar.resource.buttons)
                tree.Root().DeleteKey(key);
            else
                tree.Root().CreateKey(key).SetValue(
                    BUTTONS_VALUE, RegValue::String(CToolBarEditor::ButtonsText(buttons)));
        }
        return true;
    });
}
