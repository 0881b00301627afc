// The text view's clipboard: copying, and the text form of document bytes on the clipboard.
#include "textview.h"

#include "codepage1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// Carries text between the document and the system clipboard, changing both encoding and line ends
// on the way. Copy takes the ordered selection as bytes, and WriteClipboard sends them through
// ToTransferText, which folds "\r\n" to "\n" and keeps a lone "\r". ReadClipboard goes the other
// way through FromTransferText.
QString CTextView::ToTransferText(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else {
            text += bytes[i];
        }
    }
    return cp1252::ToQString(text);
}

// Every kind of line end becomes "\r\n": "a\nb\rc" gives "a\r\nb\r\nc".
std::string CTextView::FromTransferText(const QString& text)
{
    const std::string bytes = cp1252::FromQString(text);
    std::string out;
    // Leaves room for one added byte in 16; more line ends only cost a reallocation.
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += "\r\n";
            // The "\n" of a pair is skipped, or it would add a second line end.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool CTextView::ClipboardHasText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasText();
}

bool CTextView::WriteClipboard(const std::string& text)
{
    // Empty text leaves the clipboard's content in place.
    if (text.empty())
        return false;
    QGuiApplication::clipboard()->setText(ToTransferText(text), QClipboard::Clipboard);
    return true;
}

bool CTextView::ReadClipboard(std::string& out) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // On failure out keeps its old value.
    if (data == nullptr || !data->hasText())
        return false;
    out = FromTransferText(data->text());
    return true;
}

void CTextView::Copy()
{
    if (!HasSelection())
        return;
    // A backward selection must be put in order before its range is read.
    NormalizeSelection();
    std::string text;
    GetRangeText(m_drawSelStart, m_drawSelEnd, text);
    WriteClipboard(text);
}

void CTextView::OnEditCopy()
{
    Copy();
}

void CTextView::OnUpdateEditCopy(CCmdUI* ui)
{
    ui->Enable(HasSelection());
}
