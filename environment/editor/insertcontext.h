// The context of an insertion: text now stands from the start to just before the end position.
#pragma once

#include "editcontext.h"

class InsertContext : public EditContext
{
  public:
    using EditContext::EditContext;
    void AdjustPosition(TextPos& pos) const override;
};
