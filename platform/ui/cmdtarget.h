// Command targets: objects that answer command ids from a static table of handlers, and pass what
// they do not handle on to the targets behind them in the order the program gives.
//
// OnCmdMsg(id, code, ui) is asked in three ways:
//   code CN_COMMAND, ui == nullptr       carry the command out; true when a handler ran;
//   code CN_COMMAND, ui != nullptr       only tell whether a handler exists (nothing runs);
//   code CN_UPDATE_COMMAND_UI, ui given  fill ui (enabled, checked, text); true when handled.
// A command whose route answers no update and has no handler is disabled; a command with a handler
// but no update handler is enabled. A command that its route disables is never carried out.
#pragma once

#include "cmdui.h"

#include <initializer_list>
#include <vector>

class CCmdTarget
{
  public:
    virtual ~CCmdTarget() = default;

    // The default answers nothing. A class with a handler table answers from it first
    // (DispatchCmdMsg below) and then asks its base or the targets it routes to.
    virtual bool OnCmdMsg(UINT id, int code, CCmdUI* ui)
    {
        (void)id;
        (void)code;
        (void)ui;
        return false;
    }
};

// One row of a class's handler table: the ids first..last, the command handler (with or without
// the id) and the update handler; any of the handlers may be missing.
template <class T> struct CCmdEntry {
    UINT first = 0;
    UINT last = 0;
    void (T::*onCommand)() = nullptr;
    void (T::*onCommandId)(UINT) = nullptr;
    void (T::*onUpdate)(CCmdUI*) = nullptr;

    static CCmdEntry Command(UINT id, void (T::*handler)(), void (T::*update)(CCmdUI*) = nullptr)
    {
        return {id, id, handler, nullptr, update};
    }
    static CCmdEntry Update(UINT id, void (T::*update)(CCmdUI*))
    {
        return {id, id, nullptr, nullptr, update};
    }
    static CCmdEntry Range(UINT first, UINT last, void (T::*handler)(UINT),
                           void (T::*update)(CCmdUI*) = nullptr)
    {
        return {first, last, nullptr, handler, update};
    }
};

template <class T> using CCmdMap = std::vector<CCmdEntry<T>>;

// Answers (id, code, ui) from a handler table; the first row that covers the id and has a handler
// of the kind asked for wins. Use from an OnCmdMsg override:
//   static const CCmdMap<CMyView> map = {CCmdEntry<CMyView>::Command(ID_X, &CMyView::OnX), ...};
//   return DispatchCmdMsg(this, map, id, code, ui) || CView::OnCmdMsg(id, code, ui);
template <class T>
bool DispatchCmdMsg(T* self, const CCmdMap<T>& map, UINT id, int code, CCmdUI* ui)
{
    for (const CCmdEntry<T>& e : map) {
        if (id < e.first || id > e.last)
            continue;
        const bool hasHandler = e.onCommand != nullptr || e.onCommandId != nullptr;
        if (code == CN_UPDATE_COMMAND_UI) {
            if (ui == nullptr)
                return false;
            if (e.onUpdate != nullptr) {
                (self->*e.onUpdate)(ui);
                return true;
            }
            if (hasHandler) {
                ui->Enable(true);
                return true;
            }
            continue;
        }
        if (code != CN_COMMAND || !hasHandler)
            continue;
        if (ui != nullptr)
            return true; // only asked whether a handler exists
        if (e.onCommand != nullptr)
            (self->*e.onCommand)();
        else
            (self->*e.onCommandId)(id);
        return true;
    }
    return false;
}

// The enable, check and text state of id along a route, as a menu or tool bar shows it: the
// update handlers decide; when none called Enable, a command is enabled exactly when some target
// has a handler for it.
inline void UpdateCommandState(CCmdTarget& route, CCmdUI& ui)
{
    const bool answered = route.OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui);
    if (!ui.m_bEnableChanged) {
        CCmdUI probe(ui.m_nID);
        const bool hasHandler = answered && route.OnCmdMsg(ui.m_nID, CN_COMMAND, &probe);
        ui.m_bEnabled = hasHandler;
    }
}

// Carries id out along the route when its update state enables it. Gives true when a handler ran.
inline bool ExecuteCommand(CCmdTarget& route, UINT id)
{
    CCmdUI state(id);
    UpdateCommandState(route, state);
    if (!state.m_bEnabled)
        return false;
    return route.OnCmdMsg(id, CN_COMMAND, nullptr);
}
