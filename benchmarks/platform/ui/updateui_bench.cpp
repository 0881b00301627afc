// Times update-UI passes of the command manager over a main frame shaped like the IDE's: three
// tool bars, eight status panes and a menu bar of about a hundred commands, answered along the
// whole route (view, document, template, child frame, application, main frame).
//
//   updateui_bench [passes]     (QT_QPA_PLATFORM=offscreen when there is no display)
#include "commandmanager.h"
#include "doctemplate.h"
#include "document.h"
#include "mdichildwnd.h"
#include "mdiframewnd.h"
#include "view.h"
#include "winapp.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

// Commands answered at each level of the route: every target has a table of its own, the way
// the IDE's classes have; update handlers do a little work each.
template <class T>
CCmdMap<T> MakeMap(UINT first, int count, void (T::*handler)(), void (T::*update)(CCmdUI*))
{
    // The ids run on from first with no gaps, and each one gets the same pair of handlers. With
    // first 1100 and count 15 the table answers 1100 to 1114.
    CCmdMap<T> map;
    for (int i = 0; i < count; ++i)
        map.push_back(CCmdEntry<T>::Command(first + UINT(i), handler, update));
    return map;
}

// Number of the current pass, set by main before each timing. The update handlers derive their
// answers from it, so that states change from pass to pass.
int g_state = 0;

class CBenchDoc : public CDocument
{
  public:
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        // Being static, the table is built on the first message only, and later messages pay just
        // for the lookup. An id that is not in it falls through to the base class.
        static const CCmdMap<CBenchDoc> map =
            MakeMap<CBenchDoc>(1100, 15, &CBenchDoc::Do, &CBenchDoc::Update);
        return DispatchCmdMsg(this, map, id, code, ui) || CDocument::OnCmdMsg(id, code, ui);
    }
    void Do() {}
    // For an unmodified document the answer follows the parity of the pass: enabled on odd passes,
    // disabled on even ones.
    void Update(CCmdUI* ui) { ui->Enable(IsModified() || (g_state & 1)); }
};

class CBenchView : public QWidget, public CView
{
  public:
    using QWidget::QWidget;
    QWidget* GetWidget() override { return this; }
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        static const CCmdMap<CBenchView> map =
            MakeMap<CBenchView>(1000, 40, &CBenchView::Do, &CBenchView::Update);
        return DispatchCmdMsg(this, map, id, code, ui) || CView::OnCmdMsg(id, code, ui);
    }
    void Do() {}
    void Update(CCmdUI* ui)
    {
        // Each command is disabled in one pass out of three, and neighbouring ids in different
        // ones. Id 1000 is enabled in passes 0 and 1 and disabled in pass 2, as 1002 divides by 3.
        ui->Enable((ui->m_nID + UINT(g_state)) % 3 != 0);
        // Just the multiples of 7, such as 1001 and 1008, carry a check mark, which is set on odd
        // passes.
        if (ui->m_nID % 7 == 0)
            ui->SetCheck(g_state & 1);
    }
};

class CBenchApp : public CWinApp
{
  public:
    CBenchApp() : CWinApp("Bench") {}
    bool InitInstance() override { return true; }
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        static const CCmdMap<CBenchApp> map =
            MakeMap<CBenchApp>(1200, 30, &CBenchApp::Do, &CBenchApp::Update);
        return DispatchCmdMsg(this, map, id, code, ui) || CWinApp::OnCmdMsg(id, code, ui);
    }
    void Do() {}
    // The opposite parity to the document's handler, so the two groups of commands never switch
    // the same way.
    void Update(CCmdUI* ui) { ui->Enable(g_state % 2 == 0); }
};

class CBenchMain : public CMDIFrameWnd
{
  protected:
    bool OnFrameCmdMsg(UINT id, int code, CCmdUI* ui) override
    {
        static const CCmdMap<CBenchMain> map =
            MakeMap<CBenchMain>(1300, 30, &CBenchMain::Do, &CBenchMain::Update);
        // Answers for the frame's own table alone; unlike the other classes here, it passes
        // nothing on to a base class.
        return DispatchCmdMsg(this, map, id, code, ui);
    }
    void Do() {}
    void Update(CCmdUI* ui)
    {
        // The text differs between odd and even passes, so a pane never gets the same text twice
        // running.
        if (ui->GetKind() == CCmdUI::Kind::StatusPane)
            ui->SetText(g_state % 2 ? "Ln 12, Col 4" : "Ln 13, Col 4");
        else
            ui->Enable(true);
    }
};

double MedianMicroseconds(std::vector<double> samples)
{
    // The samples come in by value, so the sort leaves the caller's order alone. At least one is
    // needed; with an even count the upper middle one is taken, index 2 of 4.
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is no number gives 0 and is raised to 1, so the sample vectors are never empty
    // when the median and maximum are read.
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    QApplication qt(argc, argv);
    CBenchApp app;
    auto* main = new CBenchMain;
    app.m_pMainWnd = main;
    auto* docTemplate = new CDocTemplate(
        129, "\nBench\n", [] { return new CBenchDoc; }, [] { return new CMDIChildWnd; },
        [](QWidget* parent) { return new CBenchView(parent); });
    app.AddDocTemplate(docTemplate);

    CCommandManager* commands = main->GetCommandManager();
    // The timed loop calls UpdateIdle back to back, with no pause between passes.
    commands->SetIdleInterval(0);
    // Tool bars: 17, 4 and 19 buttons from every level of the route, as the IDE's three.
    const std::vector<std::vector<UINT>> bars = {
        {1000, 0, 1001, 1100, 1101, 0, 1002, 1003, 1004, 0, 1005, 1006, 0, 1300, 1301, 1302, 0,
         1007},
        {1303, 0, 1200, 1201},
        {1008, 1009, 1010, 0,    1011, 1012, 0,    1013, 0,    1014,
         0,    1015, 1016, 1017, 1018, 0,    1019, 0,    1020, 1021},
    };
    UINT barId = 128;
    for (const auto& buttons : bars)
        main->addToolBar(commands->BuildToolBar({barId++, "Bar", buttons}));
    // Pane 1102 belongs to the document's table, so its handler enables or disables it; panes 1304
    // to 1309 reach the main frame, which sets their text.
    commands->BuildStatusBar(main->statusBar(), {{0, ""},
                                                 {1304, std::string(35, ' ')},
                                                 {1305, std::string(15, ' ')},
                                                 {1306, "OVR"},
                                                 {1102, "READ"},
                                                 {1307, "UF"},
                                                 {1308, "NUM"},
                                                 {1309, "RF"}});
    // Menus: every command of every level, about a hundred items in ten menus.
    std::vector<CMenuDef> menus;
    std::vector<UINT> all;
    for (UINT id = 1000; id < 1040; ++id)
        all.push_back(id);
    for (UINT id = 1100; id < 1115; ++id)
        all.push_back(id);
    for (UINT id = 1200; id < 1230; ++id)
        all.push_back(id);
    // Starts at 1310 because the tool bars and panes use the frame's ids below that.
    for (UINT id = 1310; id < 1330; ++id)
        all.push_back(id);
    // The 105 ids go out in elevens: nine full menus and a tenth with the last 6.
    for (size_t i = 0; i < all.size(); i += 11) {
        std::vector<CMenuDef> items;
        for (size_t k = i; k < std::min(all.size(), i + 11); ++k)
            items.push_back(CMenuDef::Item(all[k], "Item " + std::to_string(all[k])));
        menus.push_back(CMenuDef::Popup("Menu", items));
    }
    commands->BuildMenuBar(main->menuBar(), menus);
    main->resize(1000, 700);
    main->show();
    // Opened before the timing, so that a view, a document and a child frame are there to answer.
    docTemplate->OpenDocumentFile({});
    // Handles the events pending from showing the windows, which would otherwise be left over for
    // later.
    QApplication::processEvents();

    std::vector<QMenu*> menuList;
    for (QAction* action : main->menuBar()->actions())
        if (action->menu() != nullptr)
            menuList.push_back(action->menu());

    using Clock = std::chrono::steady_clock;
    std::vector<double> idle;
    std::vector<double> menuPass;
    for (int i = 0; i < passes; ++i) {
        // Set once for both timings, so the idle pass and the menus see the same state.
        g_state = i;
        auto start = Clock::now();
        commands->UpdateIdle();
        idle.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        // One sample covers all the menus together, not a single menu.
        for (QMenu* menu : menuList)
            commands->UpdateMenu(menu);
        menuPass.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const double idleMax = *std::max_element(idle.begin(), idle.end());
    std::printf("update-UI pass, visible tool bar buttons (40) and status panes (7), route of 6 "
                "targets: median %.1f us, max %.1f us over %d passes\n",
                MedianMicroseconds(idle), idleMax, passes);
    std::printf("update-UI of every menu item (%zu items in %zu menus): median %.1f us\n",
                all.size(), menuList.size(), MedianMicroseconds(menuPass));
    std::printf("target: a pass under 1000 us\n");
    // Documents close while the main frame still exists. The application object outlives the
    // frame, so its pointer is cleared before the frame is deleted.
    app.CloseAllDocuments(true);
    app.m_pMainWnd = nullptr;
    delete main;
    // Only the median of the idle passes decides the exit code; the maximum and the menu figure
    // are just printed.
    return MedianMicroseconds(idle) < 1000.0 ? 0 : 1;
}
