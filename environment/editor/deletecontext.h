// The context of a deletion: the text from the start up to the end position is gone.
#pragma once

#include "editcontext.h"

class DeleteContext : public EditContext
{
  public:
    using EditContext::EditContext;
    void AdjustPosition(TextPos& pos) const override;
};
