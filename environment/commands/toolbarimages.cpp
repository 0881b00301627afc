// The images of the tool bar buttons and menu entries.
#include "toolbarimages.h"

#include "commandids.h"
#include "document.h"
#include "mainframetables.h"

#include <QPainter>
#include <QPainterPath>
#include <set>

namespace
{

// The size of one image in pixels; image i starts at x = 16 * i in the strip. The drawing
// functions use fixed coordinates made for this size, so a change here alone does not scale them.
constexpr int W = 16;
constexpr int H = 15;

// A sheet with 3 pixels cut off its upper right corner. Coordinates end in .5 so that a one-pixel
// outline covers whole pixels and stays sharp under antialiasing: a left edge at 2.5 fills column
// 2. Like the other helpers, it leaves its pen and brush set on the painter.
void Page(QPainter& p, QRectF r)
{
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - 3, r.top());
    page.lineTo(r.right(), r.top() + 3);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.drawPath(page);
}

void Folder(QPainter& p)
{
    p.setPen(QColor(120, 90, 20));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(0.5, 4.5, 13, 9));
    p.drawRect(QRectF(0.5, 2.5, 5, 2));
}

// The point is the upper left corner. The body is 10 pixels high, so at 4.5 it ends at 14.5, the
// last row of the image.
void Disk(QPainter& p, QPointF at)
{
    p.setPen(QColor(20, 40, 90));
    p.setBrush(QColor(60, 100, 190));
    p.drawRect(QRectF(at.x(), at.y(), 10, 10));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(at.x() + 2, at.y() + 0.5, 6, 3.5));
}

// The right arrow mirrors the left one, each x becoming 16 - x: the curve's start moves from 13 to
// 3 and its tip from 3 to 13. A change to one branch needs the mirrored change in the other.
void Arrow(QPainter& p, bool left, QColor color)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath also fills an open curve, so a brush left by an earlier step, such as the brick
    // colour of ID_BUILD_REBUILD_ALL, would fill the bow of the arrow.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (left) {
        path.moveTo(13, 11);
        path.cubicTo(13, 4, 6, 3, 3, 7);
        p.drawPath(path);
        p.drawLine(QPointF(3, 7), QPointF(3, 3));
        p.drawLine(QPointF(3, 7), QPointF(7, 7));
    } else {
        path.moveTo(3, 11);
        path.cubicTo(3, 4, 10, 3, 13, 7);
        p.drawPath(path);
        p.drawLine(QPointF(13, 7), QPointF(13, 3));
        p.drawLine(QPointF(13, 7), QPointF(9, 7));
    }
}

void Glass(QPainter& p, QColor tint = QColor(200, 230, 255))
{
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(tint);
    p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
    p.setPen(QPen(QColor(40, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 9), QPointF(13.5, 13.5));
}

void Flag(QPainter& p, QColor color)
{
    p.setPen(QColor(40, 40, 40));
    p.drawLine(QPointF(3.5, 1), QPointF(3.5, 14));
    p.setBrush(color);
    p.drawRect(QRectF(4, 1.5, 9, 6));
}

// The text is centred as a whole, so leading spaces push a sign to the right, clear of a shape
// already drawn on the left. Bytes above ASCII are read as UTF-8.
void Letters(QPainter& p, const char* text, QColor color)
{
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(0, 0, W, H), Qt::AlignCenter, text);
}

void Bar(QPainter& p, QRectF r, QColor color)
{
    p.setPen(QColor(50, 50, 50));
    p.setBrush(color);
    p.drawRect(r);
}

// Draws one image in coordinates local to its cell; the caller has moved the origin there. Later
// shapes cover earlier ones, so the order within a case matters. Each call must start from the
// painter's default pen and brush.
void Draw(QPainter& p, UINT id)
{
    switch (id) {
    case ID_FILE_NEW_TEXT:
    case ID_FILE_NEW:
        Page(p, QRectF(2.5, 0.5, 10, 14));
        break;
    case ID_FILE_OPEN:
        Folder(p);
        break;
    case ID_FILE_SAVE:
        Disk(p, QPointF(2.5, 2.5));
        break;
    case ID_FILE_SAVE_ALL:
        Disk(p, QPointF(0.5, 0.5));
        // Drawn second, so that it overlaps the first disk and appears in front.
        Disk(p, QPointF(4.5, 4.5));
        break;
    case ID_EDIT_CUT:
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.drawLine(QPointF(4, 1), QPointF(10, 10));
        p.drawLine(QPointF(12, 1), QPointF(6, 10));
        // No brush is set in this case, so the handles stay hollow rings; this relies on the
        // restored painter state.
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(10, 10, 4, 4));
        break;
    case ID_EDIT_COPY:
        Page(p, QRectF(0.5, 0.5, 8, 10));
        Page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case ID_EDIT_PASTE:
        Bar(p, QRectF(1.5, 2.5, 10, 12), QColor(170, 120, 60));
        Page(p, QRectF(6.5, 5.5, 8, 9));
        break;
    case ID_EDIT_UNDO:
        Arrow(p, true, QColor(30, 90, 180));
        break;
    case ID_EDIT_REDO:
        Arrow(p, false, QColor(30, 90, 180));
        break;
    case ID_VIEW_NAVIGATOR_BAR:
        Bar(p, QRectF(0.5, 0.5, 15, 14), Qt::white);
        Bar(p, QRectF(0.5, 0.5, 5, 14), QColor(90, 150, 220));
        break;
    case ID_VIEW_OUTPUT_BAR:
        Bar(p, QRectF(0.5, 0.5, 15, 14), Qt::white);
        Bar(p, QRectF(0.5, 9.5, 15, 5), QColor(90, 150, 220));
        break;
    case ID_WINDOW_MANAGER:
    case ID_WINDOW_CASCADE:
        Bar(p, QRectF(0.5, 0.5, 10, 8), QColor(200, 220, 250));
        Bar(p, QRectF(5.5, 5.5, 10, 9), QColor(200, 220, 250));
        break;
    case ID_VIEW_WHITESPACE:
        Letters(p, "\xc2\xb6", QColor(40, 40, 40));
        break;
    case ID_EDIT_FIND:
        Glass(p);
        break;
    case ID_EDIT_REPEAT:
        Glass(p);
        p.setPen(QPen(QColor(0, 130, 0), 2));
        p.drawLine(QPointF(12, 2), QPointF(12, 7));
        break;
    case ID_EDIT_FIND_PREVIOUS:
        Glass(p);
        p.setPen(QPen(QColor(180, 0, 0), 2));
        p.drawLine(QPointF(12, 2), QPointF(12, 7));
        break;
    case ID_EDIT_FIND_INCREMENTAL_FORWARD:
        Glass(p, QColor(255, 240, 170));
        Letters(p, "    \xe2\x86\x93", QColor(0, 120, 0));
        break;
    case ID_EDIT_FIND_INCREMENTAL_BACKWARD:
        Glass(p, QColor(255, 240, 170));
        Letters(p, "    \xe2\x86\x91", QColor(0, 120, 0));
        break;
    case ID_EDIT_REPLACE:
        // The literal is split because a hex escape takes in all hex digits that follow, and "b"
        // is one of them; joined, it would become part of the last escape.
        Letters(p,
                "a\xe2\x86\x92"
                "b",
                QColor(30, 60, 160));
        break;
    case ID_EDIT_GOTO_LAST_CHANGE:
        Page(p, QRectF(2.5, 0.5, 10, 14));
        p.setPen(QPen(QColor(220, 60, 0), 2));
        p.drawLine(QPointF(4, 8), QPointF(11, 8));
        break;
    case ID_EDIT_TOGGLE_BOOKMARK:
        Flag(p, QColor(60, 120, 220));
        break;
    case ID_EDIT_NEXT_BOOKMARK:
        Flag(p, QColor(60, 180, 60));
        break;
    case ID_EDIT_PREV_BOOKMARK:
        Flag(p, QColor(230, 160, 30));
        break;
    case ID_EDIT_CLEAR_ALL_BOOKMARKS:
        Flag(p, QColor(160, 160, 160));
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(QPointF(2, 13), QPointF(14, 2));
        break;
    case ID_FIND_IN_FILES:
        Folder(p);
        // The lens has an alpha of 180, so the folder shows through it.
        Glass(p, QColor(255, 255, 255, 180));
        break;
    case ID_NEXT_ITEM_LIST:
        Letters(p, "\xe2\x96\xbc", QColor(30, 90, 180));
        break;
    case ID_PREVIOUS_ITEM_LIST:
        Letters(p, "\xe2\x96\xb2", QColor(30, 90, 180));
        break;
    case ID_BUILD_BUILD:
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(200, 120, 40));
        p.drawRect(QRectF(1.5, 8.5, 13, 5));
        p.drawRect(QRectF(4.5, 3.5, 7, 5));
        break;
    case ID_BUILD_REBUILD_ALL:
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(200, 120, 40));
        p.drawRect(QRectF(1.5, 8.5, 13, 5));
        Arrow(p, false, QColor(0, 120, 0));
        break;
    case ID_BUILD_STOP:
        p.setPen(QColor(120, 0, 0));
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QRectF(1.5, 1, 13, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5, 7.5), QPointF(11, 7.5));
        break;
    case ID_APP_ABOUT:
        Letters(p, "?", QColor(30, 60, 180));
        break;
    case ID_WINDOW_CLOSE_ALL:
        Bar(p, QRectF(0.5, 0.5, 15, 14), Qt::white);
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 11));
        p.drawLine(QPointF(12, 4), QPointF(4, 11));
        break;
    case ID_WINDOW_NEW:
        Bar(p, QRectF(0.5, 0.5, 15, 14), Qt::white);
        Bar(p, QRectF(0.5, 0.5, 15, 3), QColor(90, 150, 220));
        break;
    case ID_WINDOW_SPLIT:
        Bar(p, QRectF(0.5, 0.5, 15, 14), Qt::white);
        // Uses the pen that Bar has just set.
        p.drawLine(QPointF(0.5, 7.5), QPointF(15.5, 7.5));
        break;
    case ID_WINDOW_NEXT:
        Letters(p, "\xe2\x96\xb6", QColor(30, 90, 180));
        break;
    case ID_WINDOW_PREVIOUS:
        Letters(p, "\xe2\x97\x80", QColor(30, 90, 180));
        break;
    case ID_WINDOW_TILE_HORZ:
        Bar(p, QRectF(0.5, 0.5, 15, 6.5), QColor(200, 220, 250));
        Bar(p, QRectF(0.5, 7.5, 15, 6.5), QColor(200, 220, 250));
        break;
    case ID_WINDOW_TILE_VERT:
        Bar(p, QRectF(0.5, 0.5, 7, 14), QColor(200, 220, 250));
        Bar(p, QRectF(8.5, 0.5, 7, 14), QColor(200, 220, 250));
        break;
    case ID_HELP_CONTENTS:
    case ID_HELP_SEARCH:
        Letters(p, "?", QColor(0, 120, 0));
        break;
    case ID_PROPERTIES:
        Page(p, QRectF(2.5, 0.5, 10, 14));
        p.setPen(QColor(90, 90, 90));
        // Gives three lines of text, at y = 4, 7 and 10.
        for (int y = 4; y <= 11; y += 3)
            p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
        break;
    case ID_NEW_FOLDER:
        Folder(p);
        Letters(p, "      +", QColor(0, 120, 0));
        break;
    case ID_EDIT_DELETE:
        p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 12));
        p.drawLine(QPointF(13, 3), QPointF(3, 12));
        break;
    // Any id without a case of its own ends here, so a new command shows a globe until it gets a
    // drawing.
    default:
        // The web links: a globe.
        p.setPen(QColor(20, 70, 140));
        p.setBrush(QColor(120, 180, 240));
        p.drawEllipse(QRectF(1.5, 1, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5.5, 1, 5, 13));
        p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5));
        break;
    }
}

// Text in the images is sized in pixels: an image draws it as a pixmap on any screen would.
QImage DrawToolBarImages(const std::vector<UINT>& ids)
{
    // At least one cell is made even for an empty list, because an image of zero width is null and
    // cannot be painted on. Zeros in the list are counted too and leave spare cells at the right
    // end: {0, id} gives 32 pixels with the image at x = 0.
    QImage strip(W * static_cast<int>(std::max<size_t>(ids.size(), 1)), H,
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the background has to be cleared first.
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    int index = 0;
    for (UINT id : ids) {
        if (id == 0)
            continue;
        // Saving and restoring keeps moves from adding up: without it the third image would start
        // at 16 + 32 = 48 instead of 32. It also drops the pen, brush, font and clip that Draw
        // leaves behind.
        painter.save();
        painter.translate(index * W, 0);
        // The clip keeps wide text and thick strokes out of the neighbouring images. It is given
        // in moved coordinates, so it must come after translate; set before, it would cover the
        // first cell only.
        painter.setClipRect(0, 0, W, H);
        Draw(painter, id);
        painter.restore();
        // Counts drawn images only, so a skipped 0 leaves no gap.
        ++index;
    }
    return strip;
}

} // namespace

// A QPixmap belongs to the user-interface thread, so this is to be called there; the drawing
// itself works on a QImage, which other threads may use too.
QPixmap MakeToolBarImages(const std::vector<UINT>& ids)
{
    return QPixmap::fromImage(DrawToolBarImages(ids));
}

// Takes the ids by value and moves them into the task, so the caller's list may go away before the
// drawing runs. The result is a QImage, to be turned into a pixmap on the user-interface thread.
// Letting the future go without taking the result waits for a drawing that runs on its own thread.
std::future<QImage> DrawToolBarImagesAsync(std::vector<UINT> ids)
{
    // Where no thread can be had, the strip is drawn when it is taken.
    return std::async(std::launch::async | std::launch::deferred,
                      [ids = std::move(ids)] { return DrawToolBarImages(ids); });
}

// Lists the button ids in the order of their first use, which is also the order of their images in
// a strip drawn from this list. Repeats, zeros and ID_BUILD_ACTIVE_CONFIGURATION get no place. The
// present table gives 29 ids, a strip of 464 pixels; ID_EDIT_FIND follows the 13 of the Standard
// bar and has index 13.
std::vector<UINT> ToolBarImageCommands()
{
    std::vector<UINT> ids;
    std::set<UINT> seen;
    for (const CToolBarDef& bar : MainToolBarTable())
        for (UINT id : bar.buttons)
            if (id != 0 && id != ID_BUILD_ACTIVE_CONFIGURATION && seen.insert(id).second)
                ids.push_back(id);
    return ids;
}
