// CCustomizePageEditor: the "Text Format" page of the customize sheet: the fonts of the editor,
// navigator and output windows, the editor's colours and its tab width.
#pragma once

#include "colorref.h"
#include "logfont.h"
#include "options.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class CCustomizePageEditor : public QWidget
{
    Q_OBJECT

  public:
    enum Window { WindowEditor = 0, WindowNavigator = 1, WindowOutput = 2 };

    explicit CCustomizePageEditor(QWidget* parent = nullptr);
    // Whatever closed the sheet: the page stores what it holds and every window takes it.
    ~CCustomizePageEditor() override;

    // Leaving the page: false (with a message) while the tab width is not from 1 to 20.
    bool OnKillActive();
    // The sheet applies its pages: everything goes into the options.
    void OnOK();

    // The font dialog; tests replace it. Gives the chosen font, or nothing on cancel.
    std::function<std::optional<LOGFONTA>(const LOGFONTA& font, bool fixedOnly)> m_chooseFont;
    // The colour dialog of "Other Colors..."; tests replace it.
    std::function<std::optional<COLORREF>(COLORREF color)> m_chooseColor;

    QComboBox* WindowBox() const { return m_windowBox; }
    QComboBox* ElementBox() const { return m_elementBox; }
    QPushButton* ColorButton() const { return m_colorButton; }
    QLineEdit* TabWidthBox() const { return m_tabWidthBox; }
    QLabel* FontSample() const { return m_fontSample; }
    QPushButton* ChangeButton() const { return m_changeButton; }
    QMenu* ColorMenu() const { return m_colorMenu; }
    // The colour the button shows (-1: automatic).
    COLORREF ShownColor() const { return m_shownColor; }

  private:
    LOGFONTA& OptionFont(int window);
    void StoreAll();
    // The tab width box as a number (as atol reads it), and whether the views take it.
    long TabWidth() const;
    bool TabWidthInRange() const;
    void OnElementChanged();
    void OnWindowChanged(int index);
    void LoadWindowFont();
    void UpdateSample();
    void OnChangeFont();
    void SetWorkingColor(COLORREF color);
    void ShowColor(COLORREF color);

    QComboBox* m_windowBox = nullptr;
    QLabel* m_fontSample = nullptr;
    QPushButton* m_changeButton = nullptr;
    QComboBox* m_elementBox = nullptr;
    QPushButton* m_colorButton = nullptr;
    QMenu* m_colorMenu = nullptr;
    QLineEdit* m_tabWidthBox = nullptr;

    int m_window = WindowEditor;
    std::array<COLORREF, EDITOR_COLOR_COUNT> m_colors{};
    LOGFONTA m_workingFont{};
    COLORREF m_shownColor = static_cast<COLORREF>(-1);
    bool m_stored = false;
};
