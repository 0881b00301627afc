// The packet link to the unit: a listener thread turns the port's bytes into packets, the owner's
// thread reassembles messages and sends its own, one packet per acknowledgement, which a writer
// thread puts on the wire so that a port that takes nothing never holds the owner up.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "linkprotocol.h"
#include "serialport.h"

class CSerialParser : public CSerialPort
{
  public:
    // Receives the link's notifications. It is called on the listener thread (LINKMSG_RECEIVED),
    // on the writer thread (LINKMSG_SENT) and on the owner's thread (whatever the subclasses
    // report), so it must only hand the notification over to the owner's thread (a windowed
    // owner posts it as an event).
    using Owner = std::function<void(const LinkNotification&)>;

    CSerialParser();
    ~CSerialParser() override;

    // The port's Open, then the listener's events; the listener itself starts with StartLink.
    uint32_t Open(const std::string& portName, uint32_t inQueue, uint32_t outQueue) override;
    // Ends a pending wait and a pending write, stops the listener and the writer and waits for
    // them, then closes the port.
    uint32_t Close() override;

    // Stops an earlier start, opens the port at 57600 8N1, starts the listener and the writer and
    // returns once the listener runs. False when the port cannot be opened or set up, a thread
    // cannot be had, or the listener ended before it ran; the link is then stopped.
    bool StartLink(Owner owner, const std::string& portName);
    // Closes the port, frees the rings and forgets the owner; safe at any time, also twice.
    void StopLink();
    // Queues the packets of one message and writes the first when the unit may receive it. False
    // when the port is not open, the message is longer than LINK_MAX_MESSAGE, or the send queue has
    // no room for all its packets (then nothing of it is queued).
    bool Send(const void* message, size_t length);
    // Hands the next queued packet to the writer when the unit has acknowledged the previous one;
    // it never waits for the port.
    void SendNextPacket();
    // True when every queued packet has been written to the port (or given up on).
    bool SendQueueEmpty();
    // While on, the writer reports LINKMSG_SENT to the owner (from its own thread) each time it
    // has written the last packet handed to it, so that an owner can wait for its sends without
    // polling SendQueueEmpty. Off after StartLink.
    void SetReportSent(bool on) { m_reportSent = on; }
    // Takes every packet from the receive ring, on the owner's thread: acknowledgements let the
    // next packet go out (then OnAck), fragments are reassembled into messages (then OnMessage).
    // A message whose last fragment has not arrived yet stays in the link for the next drain.
    void DispatchReceived();

  protected:
    // The listener's body; its result is the thread's exit code (0 after a stop). An override must
    // call ReportRunning once it waits for the port, and end when StopRequested.
    virtual int ReceiveLoop();
    // One whole message from the unit; its first byte is the reply code. An empty last fragment
    // gives a message of length 0.
    virtual void OnMessage(const uint8_t* message, size_t length) = 0;
    // One acknowledgement from the unit, after the next packet (if any) went out.
    virtual void OnAck() {}

    // Hands a notification to the owner (nothing once the link is stopped).
    void Notify(const LinkNotification& notification);
    void Notify(int code, int value = 0);

    void ReportRunning();
    bool StopRequested() const { return m_stop; }
    int StopEvent() const { return m_stopEvent; }

  private:
    using Packet = std::array<uint8_t, LINK_MAX_PACKET>;
    struct Ring {
        std::array<Packet, LINK_RING_SLOTS> slots{};
        size_t write = 0;
        size_t read = 0;
    };

    void ListenerMain();
    // The writer's body: writes the packets handed to it, one at a time, each given up after
    // LINK_WRITE_TIMEOUT_MS, until the link stops.
    void WriterMain();
    int ReadLoop(bool* hunting, uint8_t* previous, uint8_t* current, Packet* packet,
                 size_t* counter);
    // Stores one whole packet; when the ring is full it waits for the owner to drain it. False
    // when the link stops meanwhile.
    bool StorePacket(const Packet& packet);
    void CloseEvents();

    enum class ListenerState { Idle, Starting, Running, Ended };

    std::thread m_listener;
    std::thread m_writer;
    int m_stopEvent = -1;  // eventfd: ends the listener
    int m_spaceEvent = -1; // eventfd: the owner made room in a full receive ring
    std::atomic<bool> m_stop{false};
    std::mutex m_receiveLock;
    std::mutex m_sendLock;
    std::mutex m_permissionLock;
    bool m_maySend = false; // under m_permissionLock
    std::atomic<bool> m_running{false};
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    ListenerState m_state = ListenerState::Idle;
    bool m_waitingForSpace = false; // under m_receiveLock
    // Packets on their way to the port; the write lock is never held with another lock.
    std::mutex m_writeLock;
    std::condition_variable m_writeChanged;
    std::deque<Packet> m_writeQueue; // under m_writeLock
    bool m_writing = false;          // under m_writeLock: a packet is being written
    bool m_writerStop = false;       // under m_writeLock
    std::atomic<bool> m_reportSent{false};
    std::unique_ptr<Ring> m_receiveRing;
    std::unique_ptr<Ring> m_sendRing;
    Owner m_owner;

    // The message being reassembled from the unit's fragments; it lives as long as the link so a
    // drain in the middle of a message loses nothing.
    std::array<uint8_t, LINK_MAX_MESSAGE> m_message{};
    size_t m_messageLength = 0;
    bool m_messageTooLong = false;
};

// Whole seconds that downloading an image of that many bytes takes at 57600 baud.
int EstimateDownloadSeconds(uint32_t imageSize);
