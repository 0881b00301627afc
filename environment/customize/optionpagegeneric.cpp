// The "General" page of the Options dialog.
#include "optionpagegeneric.h"

#include "controlid.h"
#include "options.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

// Carries three start-up choices between the program's options and their check boxes. The
// constructor copies the stored numbers into bools, any nonzero number counting as true.
// DoDataExchange then moves those bools to or from the boxes, and OnOK writes them back to
// theOptions. A changed box therefore reaches theOptions only if DoDataExchange(true) runs before
// OnOK.
COptionPageGeneric::COptionPageGeneric()
    : COptionPage(IDD, "General"), m_bShowSplash(theOptions.m_ShowSplash != 0),
      m_bLoadLastProject(theOptions.m_LoadLastProject != 0), m_bStartUp(theOptions.m_StartUp != 0)
{
    auto* group = new QGroupBox("General", this);
    m_showSplash = new QCheckBox("Show logo splash-screen on startup", group);
    SetControlId(m_showSplash, IDC_SHOW_SPLASH);
    m_showTips = new QCheckBox("Show a Tip of the Day on start up", group);
    SetControlId(m_showTips, IDC_SHOW_TIPS);
    m_loadLastProject = new QCheckBox("Restore last session on start up", group);
    SetControlId(m_loadLastProject, IDC_LOAD_LAST_PROJECT);

    auto* boxes = new QVBoxLayout(group);
    boxes->addWidget(m_showSplash);
    boxes->addWidget(m_showTips);
    boxes->addWidget(m_loadLastProject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

bool COptionPageGeneric::DoDataExchange(bool save)
{
    const std::pair<QCheckBox*, bool*> bindings[] = {{m_showSplash, &m_bShowSplash},
                                                     {m_showTips, &m_bStartUp},
                                                     {m_loadLastProject, &m_bLoadLastProject}};
    for (const auto& [box, value] : bindings) {
        if (save)
            *value = box->isChecked();
        else
            box->setChecked(*value);
    }
    return true;
}

void COptionPageGeneric::OnOK()
{
    // Written back as 0 or 1, so an option that came in as 5 leaves as 1 even when its box was not
    // touched.
    theOptions.m_ShowSplash = m_bShowSplash ? 1 : 0;
    theOptions.m_LoadLastProject = m_bLoadLastProject ? 1 : 0;
    theOptions.m_StartUp = m_bStartUp ? 1 : 0;
}
