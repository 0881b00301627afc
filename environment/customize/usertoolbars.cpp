// The user's own tool bars.
#include "usertoolbars.h"

#include "commandmanager.h"
#include "registrystore.h"
#include "toolbareditor.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>

namespace
{

// Joined to the application key by Key(), so LoadState and SaveState share one path.
constexpr const char* TOOLBARS_KEY = "User Interface\\UserToolbars";

// The name carries the bar's own index, not its place in the list: bars 0 and 2 are stored as
// Toolbar0 and Toolbar2 and keep those indexes when loaded.
std::string BarKeyName(int index)
{
    return "Toolbar" + std::to_string(index);
}

} // namespace

CUserToolbars::CUserToolbars(std::string appKey, QMainWindow* frame, CCommandManager* commands)
    : QObject(frame), m_strAppKey(std::move(appKey)), m_pFrame(frame), m_pCommands(commands)
{
}

CUserToolbars::~CUserToolbars() = default;

std::string CUserToolbars::Key() const
{
    return m_strAppKey + "\\" + TOOLBARS_KEY;
}

// Searches by the stored index, since positions in m_bars shift when a bar is removed. The pointer
// leads into the vector, so adding or removing a bar invalidates it.
CUserToolbars::Bar* CUserToolbars::Find(int index)
{
    for (Bar& bar : m_bars)
        if (bar.index == index)
            return &bar;
    return nullptr;
}

const CUserToolbars::Bar* CUserToolbars::Find(int index) const
{
    return const_cast<CUserToolbars*>(this)->Find(index);
}

// Null for an unknown index, and also when the widget is gone, because the QPointer clears itself.
QToolBar* CUserToolbars::GetBar(int index) const
{
    const Bar* bar = Find(index);
    return bar ? bar->bar.data() : nullptr;
}

std::vector<int> CUserToolbars::GetIndexes() const
{
    std::vector<int> indexes;
    for (const Bar& bar : m_bars)
        indexes.push_back(bar.index);
    // m_bars is in order of creation. Create fills gaps, so index 1 can stand after index 2.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

std::string CUserToolbars::GetTitle(int index) const
{
    const Bar* bar = Find(index);
    return bar ? bar->title : std::string();
}

std::vector<UINT> CUserToolbars::GetButtons(int index) const
{
    const Bar* bar = Find(index);
    return bar ? bar->buttons : std::vector<UINT>();
}

// Makes the widget on the first call and only refreshes title and buttons on later ones. Without a
// command manager the bar stays a plain record, which SaveState still writes.
void CUserToolbars::Build(Bar& bar)
{
    if (!m_pCommands)
        return;
    if (!bar.bar) {
        // Index 7 gets the control id 907. The button list is left empty here because Fill below
        // sets the buttons of new and existing bars alike.
        bar.bar = m_pCommands->BuildToolBar(
            {FIRST_CONTROL_ID + static_cast<UINT>(bar.index), bar.title, {}});
        m_pFrame->addToolBar(Qt::TopToolBarArea, bar.bar);
        // Shown with the frame, or at once when the frame is up (the stored layout may hide it).
        bar.bar->show();
    }
    bar.bar->setWindowTitle(QString::fromStdString(bar.title));
    // The factory is passed as it stands now: one set later reaches a bar only at its next Build.
    CToolBarEditor::Fill(bar.bar, bar.buttons, m_pCommands, m_makeControlButton);
}

int CUserToolbars::Create(const std::string& title)
{
    int index = 0;
    // Takes the lowest gap: with 0, 1 and 3 in use, the new bar gets 2.
    while (index < MAX_TOOLBARS && Find(index))
        ++index;
    if (index >= MAX_TOOLBARS)
        return -1;
    Bar bar;
    bar.index = index;
    bar.title = title;
    m_bars.push_back(bar);
    // Build works on the stored element, not on the local copy, so that the new widget's pointer
    // is kept in the list.
    Build(m_bars.back());
    emit toolbarsChanged();
    return index;
}

// Titles need not be unique, as the index identifies the bar. Without a widget the title is still
// stored, and the next Build applies it.
bool CUserToolbars::Rename(int index, const std::string& title)
{
    Bar* bar = Find(index);
    if (!bar)
        return false;
    bar->title = title;
    if (bar->bar)
        bar->bar->setWindowTitle(QString::fromStdString(title));
    emit toolbarsChanged();
    return true;
}

bool CUserToolbars::Remove(int index)
{
    const auto it = std::find_if(m_bars.begin(), m_bars.end(),
                                 [index](const Bar& bar) { return bar.index == index; });
    if (it == m_bars.end())
        return false;
    if (QToolBar* toolbar = it->bar) {
        m_pFrame->removeToolBar(toolbar);
        // Deleted at once, so a pointer obtained earlier from GetBar must not be used after this.
        delete toolbar;
    }
    m_bars.erase(it);
    // Sent after the erase, so that receivers already read the shorter list.
    emit toolbarsChanged();
    return true;
}

bool CUserToolbars::SetButtons(int index, const std::vector<UINT>& buttons)
{
    Bar* bar = Find(index);
    if (!bar)
        return false;
    bar->buttons = buttons;
    Build(*bar);
    emit toolbarsChanged();
    return true;
}

void CUserToolbars::LoadState()
{
    const auto hive = registry::Load(RegHive::CurrentUser);
    const RegKeyNode* key = hive ? hive->Root().FindKey(Key()) : nullptr;
    if (!key)
        return;
    // Tries every index, since removed bars leave gaps in the stored names.
    for (int index = 0; index < MAX_TOOLBARS; ++index) {
        const RegKeyNode* entry = key->FindKey(BarKeyName(index));
        // A bar that already exists keeps its present title and buttons; loading only adds the
        // ones not there yet.
        if (!entry || Find(index))
            continue;
        Bar bar;
        bar.index = index;
        if (const RegValue* title = entry->FindValue("Title"))
            bar.title = title->AsString().value_or("");
        if (const RegValue* buttons = entry->FindValue("Buttons"))
            bar.buttons = CToolBarEditor::ParseButtonsText(buttons->AsString().value_or(""));
        m_bars.push_back(bar);
        Build(m_bars.back());
    }
    emit toolbarsChanged();
}

bool CUserToolbars::SaveState() const
{
    const std::string keyPath = Key();
    return registry::Update(RegHive::CurrentUser, [&](RegHiveTree& tree) {
        // Clears the old entries first; otherwise a removed bar would still be stored and return
        // at the next load.
        tree.Root().DeleteKey(keyPath);
        RegKeyNode& key = tree.Root().CreateKey(keyPath);
        for (const Bar& bar : m_bars) {
            RegKeyNode& entry = key.CreateKey(BarKeyName(bar.index));
            entry.SetValue("Title", RegValue::String(bar.title));
            entry.SetValue("Buttons", RegValue::String(CToolBarEditor::ButtonsText(bar.buttons)));
        }
        return true;
    });
}
