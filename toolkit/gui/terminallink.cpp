// The console's link: messages from the unit, console output, typed characters.
#include "terminallink.h"

#include "promptservice.h"
#include "terminalbuffer.h"
#include "terminalscreen.h"

namespace
{

constexpr uint8_t BEL = 7, BS = 8, TAB = 9, LF = 10, VT = 11, CR = 13, DEL = 127;

} // namespace

CTerminalLink::CTerminalLink() = default;

CTerminalLink::~CTerminalLink()
{
    // Stopped here, while virtual calls still reach this class; once the base destructor runs, the
    // overrides below are out of reach.
    StopLink();
}

void CTerminalLink::SetTerminal(CTerminalBuffer* buffer, CTerminalScreen* screen)
{
    m_buffer = buffer;
    m_screen = screen;
}

bool CTerminalLink::SendCommand(uint8_t command)
{
    return Send(&command, 1);
}

bool CTerminalLink::SendConsoleInput(uint8_t c)
{
    const uint8_t message[2] = {CMD_CONSOLE_INPUT, c};
    return Send(message, sizeof message);
}

void CTerminalLink::OnMessage(const uint8_t* message, size_t length)
{
    // Every message, short or not, is a sign of life and brings the console colour back.
    Notify(LINKMSG_ALIVE, 0);
    // Set before the base class handles the message, so text shown from it already has this
    // colour.
    m_colour = CONSOLE_COLOUR;
    CUnitLink::OnMessage(message, length);
}

void CTerminalLink::OnOtherReply(const uint8_t* message, size_t length)
{
    // Reads the type byte unchecked, so length must be at least 1; a message of just that byte
    // writes no characters.
    if (message[0] == RPL_CONSOLE_TEXT)
        ShowConsoleText(message + 1, length - 1);
}

void CTerminalLink::OnAck()
{
    Notify(LINKMSG_ALIVE, 0);
}

void CTerminalLink::ShowConsoleText(const uint8_t* text, size_t length)
{
    if (!m_buffer || !m_screen || text == nullptr)
        return;
    // The caret goes before any cell changes and returns last, at the cursor's final position.
    m_screen->HideCaret();
    m_screen->InitDC();
    m_buffer->Lock();
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = text[i];
        // Bytes 128 to 159 also go to DoControl, whose default case drops them.
        if ((c >= 32 && c < DEL) || c >= 160)
            PutChar(c);
        else if (c != DEL)
            DoControl(c);
    }
    m_buffer->FlushLog();
    m_buffer->UpdateScreen();
    m_buffer->Unlock();
    m_screen->ReleaseDC();
    m_screen->ShowCaretAtCursor();
}

void CTerminalLink::PutChar(uint8_t c)
{
    // The wrap is delayed: on 80 columns the 80th character lands in column 79 and the cursor
    // stays there, and only the 81st starts the next line. A line that is exactly full therefore
    // causes no scroll by itself.
    if (m_wrapPending) {
        CarriageReturn();
        LineFeed();
    }
    m_wrapPending = false;
    m_buffer->PutChar(c, m_attribute, m_colour);
    m_buffer->WriteLog(c);
    if (m_buffer->CursorX() < m_buffer->Columns() - 1) {
        m_buffer->MoveRight();
    } else {
        // The cursor stays on the last column until the next printable character.
        m_buffer->FlushRun();
        m_wrapPending = m_autoWrap;
    }
}

void CTerminalLink::DoControl(uint8_t c)
{
    switch (c) {
    case BEL:
        MessageBeep(MB_OK);
        break;
    case BS:
        BackSpace();
        break;
    case TAB:
        Tab();
        break;
    case LF:
    case VT:
        LineFeed();
        break;
    case CR:
        CarriageReturn();
        break;
    default:
        // No escape sequences: every other control byte is dropped, unlogged.
        break;
    }
}

// Only moves the cursor: the cell keeps its character and the log is untouched. Column 0 goes to
// the last column of the line above; at 0,0 nothing happens.
void CTerminalLink::BackSpace()
{
    const int x = m_buffer->CursorX();
    const int y = m_buffer->CursorY();
    if (x > 0)
        m_buffer->MoveCursor(x - 1, y);
    else if (y > 0)
        m_buffer->MoveCursor(m_buffer->Columns() - 1, y - 1);
}

void CTerminalLink::Tab()
{
    m_buffer->ForwardTab();
    m_buffer->WriteLog(TAB);
}

// Also returns to column 0, so a bare LF starts a fresh line and the log receives CR, then LF. On
// the bottom line of the scroll region the text moves up and the cursor keeps its line.
void CTerminalLink::LineFeed()
{
    const int y = m_buffer->CursorY();
    if (y < m_buffer->ScrollBottom())
        m_buffer->MoveCursor(m_buffer->CursorX(), y + 1);
    else
        m_buffer->ScrollUp(1);
    CarriageReturn();
    m_buffer->WriteLog(LF);
}

void CTerminalLink::CarriageReturn()
{
    m_buffer->WriteLog(CR);
    if (m_buffer->CursorX() > 0)
        m_buffer->MoveCursor(0, m_buffer->CursorY());
}
