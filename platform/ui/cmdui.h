// The state of one command as its targets decide it: enabled, checked, text. The layer fills one
// per command id when a menu opens or the application is idle, and applies it to the command's
// action, tool bar button or status pane.
#pragma once

#include <optional>
#include <string>

using UINT = unsigned int;

// The two ways a target is asked about a command (the `code` of CCmdTarget::OnCmdMsg).
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

class CCmdUI
{
  public:
    // Where the command is shown: some update handlers answer differently for a menu item
    // (the Undo text, for example) than for a tool bar button.
    enum class Kind { Probe, MenuItem, ToolBarButton, StatusPane };

    explicit CCmdUI(UINT id, Kind kind = Kind::Probe) : m_nID(id), m_kind(kind) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true)
    {
        m_bEnabled = on;
        m_bEnableChanged = true;
    }
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1)
    {
        m_nCheck = check;
        m_bCheckChanged = true;
    }
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const std::string& text) { m_text = text; }

    bool IsMenuItem() const { return m_kind == Kind::MenuItem; }
    Kind GetKind() const { return m_kind; }

    const UINT m_nID;
    bool m_bEnabled = false;
    bool m_bEnableChanged = false; // an update handler called Enable
    int m_nCheck = 0;
    bool m_bCheckChanged = false;
    std::optional<std::string> m_text; // set when an update handler gave the command a text

  private:
    Kind m_kind;
};
