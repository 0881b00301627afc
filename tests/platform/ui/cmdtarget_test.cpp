// Command targets: handler tables, routing to the targets behind, update state and execution.
#include "cmdtarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Checks command routing with two chained targets: COuter offers each message to its CInner member
// and looks in its own table only when that returns false. Handlers append to the log of their own
// target, so a test can read off which target ran. ExecuteCommand carries a command out,
// UpdateCommandState fills a CCmdUI with its state, and OnCmdMsg called with a CCmdUI only asks
// whether a handler exists.
constexpr UINT ID_PLAIN = 100;
constexpr UINT ID_GUARDED = 101;
constexpr UINT ID_RANGE_FIRST = 200;
constexpr UINT ID_RANGE_LAST = 209;
constexpr UINT ID_UPDATE_ONLY = 300;
constexpr UINT ID_UNKNOWN = 999;

class CInner : public CCmdTarget
{
  public:
    std::vector<std::string> log;
    bool guardOpen = false;

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        // Static, so the table is built once for all instances; it holds member pointers, and the
        // target itself is passed at each dispatch.
        static const CCmdMap<CInner> map = {
            CCmdEntry<CInner>::Command(ID_PLAIN, &CInner::OnPlain),
            CCmdEntry<CInner>::Command(ID_GUARDED, &CInner::OnGuarded, &CInner::OnUpdateGuarded),
            CCmdEntry<CInner>::Range(ID_RANGE_FIRST, ID_RANGE_LAST, &CInner::OnRange),
            CCmdEntry<CInner>::Update(ID_UPDATE_ONLY, &CInner::OnUpdateText),
        };
        return DispatchCmdMsg(this, map, id, code, ui);
    }

    void OnPlain() { log.push_back("inner plain"); }
    void OnGuarded() { log.push_back("inner guarded"); }
    // guardOpen starts false, so ID_GUARDED is refused until a test opens it.
    void OnUpdateGuarded(CCmdUI* ui) { ui->Enable(guardOpen); }
    void OnRange(UINT id) { log.push_back("inner range " + std::to_string(id)); }
    void OnUpdateText(CCmdUI* ui)
    {
        ui->SetText(ui->IsMenuItem() ? "menu text" : "button text");
        ui->SetCheck(1);
    }
};

// Routes to the inner target first, then answers from its own table.
class COuter : public CCmdTarget
{
  public:
    CInner inner;
    std::vector<std::string> log;

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        // Returning here gives the inner target precedence: ID_PLAIN is in both tables, and
        // without the return the outer handler would be reached as well.
        if (inner.OnCmdMsg(id, code, ui))
            return true;
        static const CCmdMap<COuter> map = {
            CCmdEntry<COuter>::Command(ID_PLAIN, &COuter::OnPlain),
            CCmdEntry<COuter>::Command(ID_UPDATE_ONLY, &COuter::OnUpdateOnly),
        };
        return DispatchCmdMsg(this, map, id, code, ui);
    }
    void OnPlain() { log.push_back("outer plain"); }
    void OnUpdateOnly() { log.push_back("outer update-only"); }
};

TEST(CmdTarget, FirstTargetOnTheRouteWins)
{
    COuter route;
    EXPECT_TRUE(ExecuteCommand(route, ID_PLAIN));
    EXPECT_EQ(route.inner.log, std::vector<std::string>{"inner plain"});
    EXPECT_TRUE(route.log.empty());
}

TEST(CmdTarget, DisabledCommandIsNotCarriedOut)
{
    COuter route;
    // The update handler is asked before the command handler, so a closed guard gives false and an
    // empty log.
    EXPECT_FALSE(ExecuteCommand(route, ID_GUARDED));
    EXPECT_TRUE(route.inner.log.empty());
    route.inner.guardOpen = true;
    EXPECT_TRUE(ExecuteCommand(route, ID_GUARDED));
    EXPECT_EQ(route.inner.log, std::vector<std::string>{"inner guarded"});
}

TEST(CmdTarget, UpdateStateAlongTheRoute)
{
    COuter route;
    struct Case {
        UINT id;
        CCmdUI::Kind kind;
        bool enabled;
        int check;
        std::string text;
    };
    // The range ends are inclusive: 203 lies within 200 to 209 and is enabled, while 210 is one
    // past the end, has no handler and comes out disabled.
    const Case cases[] = {
        {ID_PLAIN, CCmdUI::Kind::MenuItem, true, 0, ""},
        {ID_GUARDED, CCmdUI::Kind::MenuItem, false, 0, ""},
        {ID_RANGE_FIRST + 3, CCmdUI::Kind::ToolBarButton, true, 0, ""},
        {ID_RANGE_LAST + 1, CCmdUI::Kind::ToolBarButton, false, 0, ""},
        // The update handler sits in the inner target, the command handler in the outer one:
        // the command is enabled because a handler exists further along.
        {ID_UPDATE_ONLY, CCmdUI::Kind::MenuItem, true, 1, "menu text"},
        {ID_UPDATE_ONLY, CCmdUI::Kind::ToolBarButton, true, 1, "button text"},
        {ID_UNKNOWN, CCmdUI::Kind::MenuItem, false, 0, ""},
    };
    for (const Case& c : cases) {
        // A fresh CCmdUI for each case, so no state carries over. An expected text of "" also
        // matches a text that was never set, through value_or below.
        CCmdUI ui(c.id, c.kind);
        UpdateCommandState(route, ui);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
        EXPECT_EQ(ui.m_nCheck, c.check) << c.id;
        EXPECT_EQ(ui.m_text.value_or(""), c.text) << c.id;
    }
}

TEST(CmdTarget, RangeHandlerGetsTheIdAndProbingRunsNothing)
{
    COuter route;
    CCmdUI probe(ID_RANGE_FIRST + 5);
    // With a CCmdUI passed, CN_COMMAND returns true because the range covers 205, yet the log
    // stays empty.
    EXPECT_TRUE(route.OnCmdMsg(ID_RANGE_FIRST + 5, CN_COMMAND, &probe));
    EXPECT_TRUE(route.inner.log.empty());
    EXPECT_TRUE(ExecuteCommand(route, ID_RANGE_FIRST + 5));
    EXPECT_EQ(route.inner.log, std::vector<std::string>{"inner range 205"});
    EXPECT_FALSE(ExecuteCommand(route, ID_UNKNOWN));
}

} // namespace
