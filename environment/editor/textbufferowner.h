// The document side of a CTextBufferEx: it is told whenever the buffer's modified state is set.
#pragma once

class CTextBufferOwner
{
  public:
    virtual ~CTextBufferOwner() = default;
    virtual void SetModifiedFlag(bool modified) = 0;
};
