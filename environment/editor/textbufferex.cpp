// The source document's text buffer.
#include "textbufferex.h"

#include "textbufferowner.h"

void CTextBufferEx::SetModified(bool modified)
{
    // Without a document there is nobody to tell, and the state is left alone.
    if (m_owner == nullptr)
        return;
    CTextBuffer::SetModified(modified);
    m_owner->SetModifiedFlag(modified);
}
