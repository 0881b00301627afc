// Program-defined window messages as Qt events: registered by name, posted with two parameters and
// an optional payload that the receiver owns.
#pragma once

#include <QEvent>
#include <any>
#include <cstdint>

class QObject;

class CWindowMessage : public QEvent
{
  public:
    CWindowMessage(QEvent::Type type, intptr_t wParam, intptr_t lParam, std::any payload = {})
        : QEvent(type), m_wParam(wParam), m_lParam(lParam), m_payload(std::move(payload))
    {
    }

    intptr_t WParam() const { return m_wParam; }
    intptr_t LParam() const { return m_lParam; }
    const std::any& Payload() const { return m_payload; }

  private:
    intptr_t m_wParam;
    intptr_t m_lParam;
    std::any m_payload;
};

// The event type registered for a message name; the same name gives the same type in the program.
QEvent::Type RegisterWindowMessage(const char* name);

// Queues the message to receiver (safe from any thread); false when there is no receiver.
bool PostMessage(QObject* receiver, QEvent::Type type, intptr_t wParam, intptr_t lParam,
                 std::any payload = {});
