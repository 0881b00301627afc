// What the text buffer and the parsers need of a view: the text view implements it.
#pragma once

#include <string>

class CTextBuffer;
class EditContext;

class CTextBufferListener
{
  public:
    virtual ~CTextBufferListener() = default;

    // Called after every change of an attached buffer. source is the view that made the change
    // or null (undo, redo, loading, flag changes); context is null where no text moved; line is
    // the first line that changed, -1 for the whole text.
    virtual void OnBufferUpdate(CTextBufferListener* source, const EditContext* context,
                                unsigned hint, int line) = 0;

    // Called when an undo group that this view opened closes, with the action and the text of the
    // record just made (the edit view indents after Enter here).
    virtual void OnEditAction(int action, const std::string& text)
    {
        (void)action;
        (void)text;
    }

    // The attached buffer is being destroyed: the view must forget it. A view can outlive the
    // buffer of its document (a closed window's views are deleted after the document).
    virtual void OnBufferDestroyed(CTextBuffer* buffer) { (void)buffer; }

    // The buffer whose lines the view shows; the parsers read their lines from it.
    virtual CTextBuffer* FindBuffer() { return nullptr; }
};
