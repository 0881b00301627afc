// What one text change did, so that a view can keep its positions on the same characters.
#pragma once

#include "textpos.h"

class EditContext
{
  public:
    EditContext(TextPos start, TextPos end) : m_start(start), m_end(end) {}
    virtual ~EditContext() = default;

    // Moves a position so that it keeps pointing at the same character after the change.
    virtual void AdjustPosition(TextPos& pos) const = 0;

    TextPos GetStart() const { return m_start; }
    TextPos GetEnd() const { return m_end; }

  protected:
    TextPos m_start;
    TextPos m_end;
};
