// CTextEdit: the view of a source document: syntax colouring chosen by file name, the editor
// settings of the options, the editor's context menu, Go To, and the outside-change check when
// it gets the focus.
#pragma once

#include "asmparser.h"
#include "cppparser.h"
#include "editviewex.h"
#include "lineview.h"
#include "makparser.h"
#include "txtparser.h"

#include <string>

class CTextDoc;
class QMenu;

constexpr UINT ID_EDIT_GOTO = 32783;
constexpr UINT ID_VIEW_WHITESPACE = 33280;
// The document's path changed: the views choose their parsers again.
constexpr intptr_t HINT_PATH_CHANGED = 1;

class CTextEdit : public CEditViewEx, public CLineView
{
    Q_OBJECT

  public:
    explicit CTextEdit(QWidget* parent = nullptr);
    ~CTextEdit() override;

    CTextDoc* GetTextDoc() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, intptr_t hint, void* hintObject) override;
    void ResetState() override;
    COLORREF GetElementColor(int index) const override;
    void ShowStatusText(const std::string& text) override;
    CTextBuffer* FindBuffer() override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // Takes the tab width, font and white-space display of the options; again whenever the text
    // format changes.
    void ApplySettings();
    // The colour a colour index has when its option says automatic.
    static COLORREF AutomaticColor(int index);
    // The parser for a document path: by extension, or "makefile" by name, ignoring case.
    CSyntaxParser* ParserForPath(const std::string& path);

    // Puts the caret, with an empty selection, at the start of the 0-based line (clamped to the
    // text) and scrolls it into view.
    void GoToLine(int line) override;

    // Hands every byte of text to the typing handler.
    void TypeText(const std::string& text);

    // The context menu of the editor, with its commands routed through this view.
    QMenu* CreateContextMenu(QWidget* parent);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void OnEditGoto();
    void OnViewWhitespace();
    void OnUpdateViewWhitespace(CCmdUI* ui);

    CTxtParser m_txtParser;
    CCppParser m_cppParser;
    CAsmParser m_asmParser;
    CMakParser m_makParser;
};
