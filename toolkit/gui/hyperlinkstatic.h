// A static text that is a link: link colours, underline, hand cursor, the address as its tooltip,
// opened on a click through the desktop's opener or the registered ".htm" program.
#pragma once

#include "colorref.h"

#include <QCursor>
#include <QLabel>
#include <functional>
#include <optional>
#include <string>

struct CShellResult;

class CHyperLinkStatic : public QLabel
{
    Q_OBJECT
  public:
    explicit CHyperLinkStatic(QWidget* parent = nullptr);

    virtual void SetURL(const std::string& url);
    virtual std::string GetURL() const { return m_url; }
    // hover -1: the system highlight colour.
    virtual void SetColours(COLORREF link, COLORREF visited, COLORREF hover = COLORREF(-1));
    virtual COLORREF GetLinkColour() const { return m_linkColour; }
    virtual COLORREF GetVisitedColour() const { return m_visitedColour; }
    virtual COLORREF GetHoverColour() const { return m_hoverColour; }
    virtual void SetVisited(bool on);
    virtual bool GetVisited() const { return m_visited; }
    // No cursor: the default hand.
    virtual void SetLinkCursor(const std::optional<QCursor>& cursor);
    virtual std::optional<QCursor> GetLinkCursor() const { return m_linkCursor; }
    virtual void SetUnderline(bool on);
    virtual bool GetUnderline() const { return m_underline; }
    virtual void SetAutoSize(bool on);
    virtual bool GetAutoSize() const { return m_autoSize; }

    // Opens the address and waits for the opener's answer: above 32 on success, else the failure
    // code (0 to 32). A click does not wait: it uses GotoURLAsync.
    virtual int GotoURL(const std::string& url, int showCommand);
    // Opens the address without holding up the window; done gets the code of GotoURL later, on
    // this thread, unless the control is gone by then.
    void GotoURLAsync(const std::string& url, std::function<void(int)> done);
    virtual void ReportError(int code);
    // The text of the failure report for a code.
    static std::string ErrorText(int code);
    // The colour that the text is drawn in now.
    COLORREF CurrentColour() const;
    bool IsHovering() const { return m_hovering; }

    // Takes over the static as it was set up (text, font): the address, the link font, the size.
    void SubclassStatic();

  Q_SIGNALS:
    // A click's outcome is known: the link is visited, or the failure was reported.
    void Clicked();

  protected:
    // The default value of a key of the registered classes ("Software\Classes" of the user's hive,
    // then of the machine's); nothing when the key or its value is missing.
    virtual std::optional<std::string> GetRegKey(const std::string& key);
    virtual void PositionWindow();
    virtual void SetDefaultCursor();
    void OnClicked();
    // The ".htm" program's turn when the desktop's opener failed with shellResult: above 32 when
    // it started, else shellResult (0 when the program could not be started).
    int OpenWithHtmlProgram(const std::string& url, int shellResult);

    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void ApplyFont();
    // The opener's answer as the shell numbers it: 33, or the failure code.
    static int ShellCode(const CShellResult& result);

    COLORREF m_linkColour = 0xEE0000;
    COLORREF m_visitedColour = 0x8B1A55;
    COLORREF m_hoverColour;
    bool m_hovering = false;
    bool m_visited = false;
    bool m_underline = true;
    bool m_autoSize = true;
    std::string m_url;
    std::optional<QCursor> m_linkCursor;
    bool m_subclassed = false;
};
