// CCustomizeHost: what the Customize sheet and its pages ask of the main window they change: its
// commands, the kit's and the user's tool bars with their buttons, and the application's user
// tools and configuration boxes.
#pragma once

#include <functional>
#include <vector>

using UINT = unsigned int;

class CBuiltInToolbars;
class CCommandManager;
class CUserToolbars;
class CUserToolsManager;
class QObject;
class QToolBar;
class QWidget;

class CCustomizeHost
{
  public:
    virtual ~CCustomizeHost() = default;

    // The window itself: the owner of the sheet.
    virtual QWidget* GetCustomizeWindow() = 0;
    virtual CCommandManager* GetCommandManager() const = 0;
    virtual CUserToolbars* GetUserToolbars() const = 0;
    virtual CBuiltInToolbars* GetBuiltInToolbars() const = 0;
    virtual QToolBar* GetToolBar(UINT id) const = 0;
    // The buttons of a tool bar by its control id (the kit's bars and the user's), 0 for a
    // separator; setting them rebuilds the bar.
    virtual std::vector<UINT> GetBarButtons(UINT barId) const = 0;
    virtual bool SetBarButtons(UINT barId, const std::vector<UINT>& buttons) = 0;
    // One of the kit's bars gets its resource buttons back.
    virtual bool ResetToolBar(UINT barId) = 0;
    // The bar a bar toggle command stands for, or nullptr.
    virtual QWidget* GetBarByCommand(UINT id) const = 0;
    // Calls changed with a bar's id whenever the buttons of that bar change, while receiver lives.
    virtual void ConnectToolBarButtonsChanged(QObject* receiver,
                                              std::function<void(UINT barId)> changed) = 0;

    // The application's user tools, or nullptr.
    virtual CUserToolsManager* GetUserToolsManager() const = 0;
    // Every Active Configuration box shows the active configuration.
    virtual void UpdateConfigurationCombos() = 0;
};
