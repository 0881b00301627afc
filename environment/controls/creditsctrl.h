// A child window that shows a text written in a small markup language of tags and quoted
// attributes over a background that its owner paints, scrolled upward without end.
#pragma once

#include "colorref.h"

#include <QCursor>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <cstdarg>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QPainter;

class CCreditsCtrl : public QWidget
{
    Q_OBJECT
  public:
    // One font state of the layout. In the link attributes an empty face, size 0, a style of -10
    // and a colour of 0xEEFFFFFF mean "the value of the surrounding font".
    struct font_attribs {
        std::string face;
        int size = 12;
        int bold = 0;
        int italic = 0;
        int underline = 0;
        int strikeout = 0;
        COLORREF color = 0;
        COLORREF background = 0xFFFFFFFF;
    };
    // One layout state: the alignment of a line, an element's place within its line and the area
    // that texts are measured in.
    struct general_attribs {
        int align = 1;
        int valign = 1;
        int width = 0;
        int height = 5000;
    };
    // One element of the line being built: its rectangle within the line, its valign and its link.
    struct line_rect {
        QRect rect;
        int valign = 1;
        std::string link;
    };

    // Paints the whole rectangle of the off-screen picture; the flag is true while the user drags
    // and before the first paint of any credits control.
    using BackgroundCallback = void (*)(QPainter& dc, const QRect& rect, bool animating,
                                        COLORREF color);
    // A "#" link target calls the owner back with its argument (nothing when it has none).
    using LinkCallback = std::function<void(const std::optional<std::string>& argument)>;

    // The colour values of the markup that mean "no colour": the background shows through.
    static constexpr COLORREF TRANSPARENT_VALUE = 0xFFFFFFFF;
    static constexpr COLORREF INHERIT_COLOR = 0xEEFFFFFF;
    static constexpr int INHERIT_STYLE = -10;
    // The height of the content pictures; content below it is cut off.
    static constexpr int PICTURE_HEIGHT = 5000;
    static constexpr int SCROLL_TIMER = 100;

    CCreditsCtrl();
    ~CCreditsCtrl() override;

    // Makes the control a visible child of parent over rect with the window id; the cursors are
    // picture resources of the program (0: none). Without a link cursor the pointing hand serves.
    // Starts the scrolling with ten times the scroll delay.
    bool Create(const QRect& rect, QWidget* parent, int id, int normalCursorId = 0,
                int linkCursorId = 0);
    // The same over the rectangle of the parent's child with controlId.
    bool Create(int controlId, QWidget* parent, int id, int normalCursorId = 0,
                int linkCursorId = 0);

    // Set the text (laid out again at once when the window exists); each gives the previous text.
    std::string SetMarkup(const std::string& text);
    std::string SetMarkup(unsigned stringId);
    std::string FormatMarkup(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::string FormatMarkupV(const char* format, va_list args);
    std::string FormatMarkup(unsigned formatStringId, ...);
    const std::string& GetMarkup() const { return m_strContent; }
    void SetBackgroundColor(COLORREF color) { m_crBackground = color; }

    // Registers what a link "#...#number" or "#number" calls; number 0 and unknown numbers do
    // nothing.
    void SetLinkCallback(int number, LinkCallback callback);

    // What the layout made, for the owner and for tests.
    int ContentHeight() const { return m_nContentHeight; }
    int ScrollOffset() const { return m_nOffset; }
    const std::vector<QRect>& LinkAreas() const { return m_linkAreas; }
    const std::vector<std::string>& LinkTargets() const { return m_linkTargets; }
    const QImage& ContentPicture() const { return m_content; }
    const QImage& HoverPicture() const { return m_hover; }
    const QRect& HoverRect() const { return m_hoverRect; }
    bool IsDragging() const { return m_bDragging; }
    bool IsScrolling() const { return m_timer.isActive(); }
    // The link under a client point, or -1 (an index into LinkAreas).
    int HitTest(const QPoint& point) const;
    // One step of the scrolling, as the timer runs it.
    void ScrollStep();

    // Public as in the program: the owner may set them.
    int m_nTimerSpeed = 40;                 // milliseconds between two scroll steps
    std::optional<QCursor> m_hNormalCursor; // the pointer outside links; none hides it
    BackgroundCallback m_pBackgroundPaint;
    COLORREF m_crBackground;
    // Kept for owners; the pictures carry alpha, so no colour stands for "transparent" in them.
    COLORREF m_crTransparent = 0xFF00FF;

    // The default background: fills the rectangle with the colour.
    static void FillBackground(QPainter& dc, const QRect& rect, bool animating, COLORREF color);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    class CLayout;

    void Layout();
    void TrackPointer(const QPoint& point);
    void OpenLink(const std::string& target);

    bool m_bCanScroll = true;
    int m_nOffset = 0;
    std::optional<QCursor> m_hLinkCursor;
    std::string m_strContent;
    std::vector<QRect> m_linkAreas;
    std::vector<std::string> m_linkTargets;
    QRect m_rcClient;
    QRect m_hoverRect;
    bool m_bDragging = false;
    int m_nDragOrigin = 0;
    int m_nContentHeight = 0;
    QImage m_hover;
    QImage m_content;
    QTimer m_timer;
    bool m_bCreated = false;
    std::map<int, LinkCallback> m_linkCallbacks;

    static bool s_bFirstPaint;
};
