// The text buffer of a source document: it passes its modified state on to the document.
#pragma once

#include "textbuffer.h"

class CTextBufferOwner;

class CTextBufferEx : public CTextBuffer
{
  public:
    explicit CTextBufferEx(CTextBufferOwner* owner = nullptr) : m_owner(owner) {}

    CTextBufferOwner* GetOwner() const { return m_owner; }
    void SetOwner(CTextBufferOwner* owner) { m_owner = owner; }

    void SetModified(bool modified = true) override;

  private:
    CTextBufferOwner* m_owner;
};
