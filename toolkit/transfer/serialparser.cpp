// The packet link: sync hunting, packets, the two rings, reassembly and one packet per
// acknowledgement.
#include "serialparser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace
{

bool Signal(int fd)
{
    // An eventfd write adds to a counter. EAGAIN means the counter is at its maximum, so the
    // descriptor is already readable and the signal counts as given.
    uint64_t one = 1;
    return write(fd, &one, sizeof one) == sizeof one || errno == EAGAIN;
}

void Drain(int fd)
{
    uint64_t value = 0;
    // The first read resets the counter to 0 and the next one fails with EAGAIN, which ends the
    // loop. This relies on the descriptor being opened with EFD_NONBLOCK; a blocking one would
    // hang here.
    while (read(fd, &value, sizeof value) > 0) {
    }
}

// Both rings keep one slot free, so read equal to write means empty, and Next(write) equal to read
// means full.
size_t Next(size_t position)
{
    return (position + 1) % LINK_RING_SLOTS;
}

} // namespace

CSerialParser::CSerialParser() = default;

CSerialParser::~CSerialParser()
{
    StopLink();
}

uint32_t CSerialParser::Open(const std::string& portName, uint32_t inQueue, uint32_t outQueue)
{
    if (uint32_t error = CSerialPort::Open(portName, inQueue, outQueue); error != 0)
        return error;
    m_stopEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_spaceEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_stopEvent < 0 || m_spaceEvent < 0) {
        // errno is saved first because the close calls below may change it.
        uint32_t error = static_cast<uint32_t>(errno);
        CloseEvents();
        CSerialPort::Close();
        return Fail(error);
    }
    m_stop = false;
    m_running = false;
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state = ListenerState::Idle;
    return 0;
}

// Must run on neither the listener nor the writer thread, because it joins both.
uint32_t CSerialParser::Close()
{
    if (IsOpen())
        SetMask(0); // ends a pending port-event wait
    // Set before the signal, so that a listener woken by m_stopEvent already finds the flag true
    // and does not take the wake-up for a port error.
    m_stop = true;
    if (m_stopEvent >= 0)
        Signal(m_stopEvent); // also calls off a pending write
    {
        std::lock_guard<std::mutex> lock(m_writeLock);
        // Set under the lock the writer waits with; otherwise the writer could test its condition,
        // miss the notification and sleep on while the join below waits for it.
        m_writerStop = true;
        m_writeQueue.clear();
    }
    m_writeChanged.notify_all();
    if (m_listener.joinable())
        m_listener.join();
    if (m_writer.joinable())
        m_writer.join();
    // Only after both joins, since the threads wait on these descriptors until they end.
    CloseEvents();
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_state = ListenerState::Idle;
    }
    return CSerialPort::Close();
}

void CSerialParser::CloseEvents()
{
    if (m_stopEvent >= 0)
        close(m_stopEvent);
    if (m_spaceEvent >= 0)
        close(m_spaceEvent);
    m_stopEvent = -1;
    m_spaceEvent = -1;
}

bool CSerialParser::StartLink(Owner owner, const std::string& portName)
{
    StopLink();
    if (Open(portName, LINK_QUEUE_SIZE, LINK_QUEUE_SIZE) != 0)
        return false;
    bool ok = Purge() == 0 && Setup(LINK_BAUD_RATE, 8, NOPARITY, ONESTOPBIT) == 0 &&
              SetMask(0) == 0 && SetMask(EV_RXCHAR) == 0 &&
              SetupReadTimeouts(READ_RETURN_AT_ONCE) == 0 && SetupHandshaking(HANDSHAKE_NONE) == 0;
    if (!ok) {
        StopLink();
        return false;
    }
    // The owner, the rings and the message state are set before the threads exist, so the threads
    // can use the owner and ring pointers without a lock.
    m_owner = std::move(owner);
    m_receiveRing = std::make_unique<Ring>();
    m_sendRing = std::make_unique<Ring>();
    m_messageLength = 0;
    m_messageTooLong = false;
    m_waitingForSpace = false;
    m_reportSent = false;
    {
        // The host's first packet goes out without waiting for the sync.
        std::lock_guard<std::mutex> lock(m_permissionLock);
        m_maySend = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_state = ListenerState::Starting;
    }
    {
        std::lock_guard<std::mutex> lock(m_writeLock);
        m_writeQueue.clear();
        m_writing = false;
        m_writerStop = false;
    }
    try {
        m_writer = std::thread(&CSerialParser::WriterMain, this);
        // If this second thread cannot be created, the writer is already running; StopLink in the
        // handler finds the port open and so stops and joins it through Close.
        m_listener = std::thread(&CSerialParser::ListenerMain, this);
    } catch (const std::system_error&) {
        // No thread to be had: the link does not stand.
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            m_state = ListenerState::Idle;
        }
        StopLink();
        return false;
    }
    std::unique_lock<std::mutex> lock(m_stateLock);
    // ListenerMain sets Ended however its loop finishes, so this wait also returns when the
    // listener gives up before it reports running.
    m_stateChanged.wait(lock, [this] { return m_state != ListenerState::Starting; });
    bool running = m_state == ListenerState::Running;
    lock.unlock();
    if (!running) {
        StopLink();
        return false;
    }
    return true;
}

void CSerialParser::StopLink()
{
    if (IsOpen() || m_listener.joinable())
        Close();
    // The rings and the owner go only after Close has joined the threads that use them.
    m_receiveRing.reset();
    m_sendRing.reset();
    m_owner = nullptr;
    m_messageLength = 0;
    m_messageTooLong = false;
}

void CSerialParser::ListenerMain()
{
    ReceiveLoop();
    m_running = false;
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state = ListenerState::Ended;
    m_stateChanged.notify_all();
}

void CSerialParser::ReportRunning()
{
    m_running = true;
    std::lock_guard<std::mutex> lock(m_stateLock);
    // Only Starting may become Running, so a late report cannot revive a link that has been set to
    // Idle or Ended.
    if (m_state == ListenerState::Starting)
        m_state = ListenerState::Running;
    m_stateChanged.notify_all();
}

int CSerialParser::ReceiveLoop()
{
    if (!IsOpen() || m_stopEvent < 0)
        return 1;
    // These five variables hold the parser's whole position in the byte stream. They live outside
    // the loop, so a packet cut off by the end of one port event continues at the next.
    bool hunting = true;
    uint8_t previous = 0;
    uint8_t current = 0;
    Packet packet{};
    size_t counter = 0;
    ReportRunning();
    for (;;) {
        uint32_t error = WaitEvent(WAIT_FOREVER, m_stopEvent);
        // Tested before the error, so that a wait ended by a stop returns 0 rather than a failure
        // code.
        if (m_stop)
            break;
        if (error != 0) {
            m_running = false;
            return 4;
        }
        ClearCommError();
        if (GetLastEvent() & EV_RXCHAR) {
            if (int code = ReadLoop(&hunting, &previous, &current, &packet, &counter); code != 0) {
                m_running = false;
                return code;
            }
        }
    }
    m_running = false;
    return 0;
}

// Reads until the port has no more bytes. The packet, its counter and its length survive from one
// port event to the next, so a packet may arrive in several pieces.
int CSerialParser::ReadLoop(bool* hunting, uint8_t* previous, uint8_t* current, Packet* packet,
                            size_t* counter)
{
    for (;;) {
        if (m_stop)
            return 0;
        size_t got = 0;
        if (*hunting) {
            uint8_t byte = 0;
            if (Read(&byte, 1, &got) != 0)
                return 2;
            if (got == 0)
                return 0;
            *previous = *current;
            *current = byte;
            // The two bytes slide by one each time, so a first sync byte that comes twice before
            // the second one still matches. Nothing turns hunting on again: from here the stream
            // is split by length bytes alone.
            if (*previous == LINK_SYNC[0] && *current == LINK_SYNC[1]) {
                *hunting = false;
                std::lock_guard<std::mutex> lock(m_permissionLock);
                m_maySend = true;
            }
            continue;
        }
        if (*counter == 0) {
            if (Read(packet->data(), 1, &got) != 0)
                return 3;
            if (got == 0)
                return 0;
            uint8_t length = (*packet)[0];
            // A length that no packet has is skipped; the next byte is taken as a length.
            if (length < LINK_MIN_PACKET || length > LINK_MAX_PACKET)
                continue;
            *counter = 1;
            continue;
        }
        size_t length = (*packet)[0];
        // The length counts the length byte itself. For a length of 5 the counter starts at 1 and
        // 4 bytes are asked for; if 2 arrive the counter is 3, the next read asks for 2, and at 5
        // the packet is complete.
        if (*counter == length) {
            *counter = 0;
            if (!StorePacket(*packet))
                return 0;
            uint8_t type = (*packet)[1];
            // Other fragments stay in the ring unannounced, as they cannot complete a message by
            // themselves.
            if (type == PKT_LAST_FRAGMENT || type == PKT_ACK)
                Notify(LINKMSG_RECEIVED, 0);
            continue;
        }
        if (Read(packet->data() + *counter, length - *counter, &got) != 0)
            return 4;
        if (got == 0)
            return 0;
        *counter += got;
    }
}

bool CSerialParser::StorePacket(const Packet& packet)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_receiveLock);
            Ring& ring = *m_receiveRing;
            if (Next(ring.write) != ring.read) {
                ring.slots[ring.write] = packet;
                ring.write = Next(ring.write);
                return true;
            }
            // Full: nothing unread is overwritten; the owner drains first.
            m_waitingForSpace = true;
        }
        // Needed because a ring full of middle fragments has caused no notification yet: without
        // this one the owner might never drain it, and the listener would wait for good. It is
        // sent after the lock is released, so the owner can take packets at once.
        Notify(LINKMSG_RECEIVED, 0);
        pollfd fds[2] = {{m_stopEvent, POLLIN, 0}, {m_spaceEvent, POLLIN, 0}};
        while (poll(fds, 2, -1) < 0 && errno == EINTR) {
        }
        if (m_stop)
            return false;
        // Clears the wake-up, so that the next full ring really waits; the loop then tests for
        // space again.
        Drain(m_spaceEvent);
    }
}

bool CSerialParser::Send(const void* message, size_t length)
{
    if (!IsOpen() || !m_sendRing || length > LINK_MAX_MESSAGE)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(message);
    // Rounds up, with at least one packet, so an empty message still goes out as an empty last
    // fragment. One byte more than LINK_MAX_PAYLOAD gives 2 packets, the second with 1 payload
    // byte and a length byte of 3.
    size_t packets = std::max<size_t>(1, (length + LINK_MAX_PAYLOAD - 1) / LINK_MAX_PAYLOAD);
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        Ring& ring = *m_sendRing;
        // Adding the slot count first keeps the unsigned difference from going below zero after a
        // wrap: with read on the last slot and write at 1, the result is 2.
        size_t queued = (ring.write + LINK_RING_SLOTS - ring.read) % LINK_RING_SLOTS;
        if (queued + packets > LINK_RING_SLOTS - 1)
            return false;
        size_t at = 0;
        for (size_t i = 0; i < packets; ++i) {
            size_t n = std::min(LINK_MAX_PAYLOAD, length - at);
            Packet& slot = ring.slots[ring.write];
            slot[0] = static_cast<uint8_t>(n + 2);
            slot[1] = i + 1 == packets ? PKT_LAST_FRAGMENT : PKT_FRAGMENT;
            // An empty message may come with a null pointer, which memcpy must not be given.
            if (n > 0)
                std::memcpy(slot.data() + 2, bytes + at, n);
            at += n;
            ring.write = Next(ring.write);
        }
    }
    // Called after m_sendLock is released, because it takes that lock itself and a std::mutex
    // cannot be locked twice by one thread.
    SendNextPacket();
    return true;
}

void CSerialParser::SendNextPacket()
{
    if (!IsOpen() || !m_sendRing)
        return;
    Packet packet;
    {
        // Held while the packet is taken, so that two callers cannot spend one permission. The
        // order is permission lock, then send lock; code that needs both must keep it.
        std::lock_guard<std::mutex> permission(m_permissionLock);
        if (!m_maySend)
            return;
        {
            std::lock_guard<std::mutex> lock(m_sendLock);
            Ring& ring = *m_sendRing;
            if (ring.read == ring.write)
                return;
            packet = ring.slots[ring.read];
            ring.read = Next(ring.read);
        }
        // Spent only when a packet was taken. With an empty ring the permission stays, and the
        // next Send goes out at once.
        m_maySend = false;
    }
    // The writer puts it on the wire: a port that takes nothing holds up that thread for the
    // write's time-out, never this one, and never while a lock the listener needs is held.
    {
        std::lock_guard<std::mutex> lock(m_writeLock);
        if (m_writerStop)
            return;
        m_writeQueue.push_back(packet);
    }
    m_writeChanged.notify_all();
}

void CSerialParser::WriterMain()
{
    std::unique_lock<std::mutex> lock(m_writeLock);
    for (;;) {
        m_writeChanged.wait(lock, [this] { return m_writerStop || !m_writeQueue.empty(); });
        if (m_writerStop)
            return;
        Packet packet = m_writeQueue.front();
        m_writeQueue.pop_front();
        // Set under the same lock as the pop, so SendQueueEmpty still counts the packet while it
        // is being written.
        m_writing = true;
        lock.unlock();
        // A port that takes nothing gives up after the time-out (the output queue is discarded),
        // and the sessions' timers report the silence; stopping the link calls the write off.
        size_t written = 0;
        Write(packet.data(), packet[0], &written, LINK_WRITE_TIMEOUT_MS, m_stopEvent);
        lock.lock();
        m_writing = false;
        m_writeChanged.notify_all();
        // Looks only at packets already handed over; others may still be in the send ring, waiting
        // for an acknowledgement.
        if (m_reportSent && m_writeQueue.empty() && !m_writerStop) {
            // The owner only posts the report; no lock is held while it does.
            lock.unlock();
            Notify(LINKMSG_SENT, 0);
            lock.lock();
        }
    }
}

bool CSerialParser::SendQueueEmpty()
{
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (m_sendRing && m_sendRing->read != m_sendRing->write)
            return false;
    }
    std::lock_guard<std::mutex> lock(m_writeLock);
    return m_writeQueue.empty() && !m_writing;
}

void CSerialParser::DispatchReceived()
{
    // Tested again for each packet, because OnAck or OnMessage may stop the link, which frees the
    // ring.
    while (IsOpen() && m_receiveRing) {
        Packet packet;
        {
            std::lock_guard<std::mutex> lock(m_receiveLock);
            Ring& ring = *m_receiveRing;
            if (ring.read == ring.write)
                return;
            // Copied out so that the handlers run without the receive lock and the listener can go
            // on storing.
            packet = ring.slots[ring.read];
            ring.read = Next(ring.read);
            if (m_waitingForSpace) {
                m_waitingForSpace = false;
                Signal(m_spaceEvent);
            }
        }
        uint8_t type = packet[1];
        if (type == PKT_ACK) {
            {
                // The permission must be back before SendNextPacket, which otherwise returns
                // without sending.
                std::lock_guard<std::mutex> lock(m_permissionLock);
                m_maySend = true;
            }
            SendNextPacket();
            OnAck();
        } else if (type == PKT_FRAGMENT || type == PKT_LAST_FRAGMENT) {
            size_t n = static_cast<size_t>(packet[0]) - 2;
            if (m_messageLength + n > m_message.size())
                m_messageTooLong = true; // the whole message is dropped at its last fragment
            else {
                std::memcpy(m_message.data() + m_messageLength, packet.data() + 2, n);
                m_messageLength += n;
            }
            if (type == PKT_LAST_FRAGMENT) {
                // The state is reset before the handler runs, so the next message starts afresh
                // whatever the handler does. The handler gets a pointer into m_message, which
                // later fragments overwrite, so it must copy what it wants to keep.
                size_t length = m_messageLength;
                bool tooLong = m_messageTooLong;
                m_messageLength = 0;
                m_messageTooLong = false;
                if (!tooLong)
                    OnMessage(m_message.data(), length);
            }
        } else {
            // A packet of another type discards the partly assembled message.
            m_messageLength = 0;
            m_messageTooLong = false;
        }
    }
}

void CSerialParser::Notify(const LinkNotification& notification)
{
    // An empty std::function throws when called, so a link without an owner drops the notification
    // here.
    if (m_owner)
        m_owner(notification);
}

void CSerialParser::Notify(int code, int value)
{
    LinkNotification n;
    n.code = code;
    n.value = value;
    Notify(n);
}

int EstimateDownloadSeconds(uint32_t imageSize)
{
    // Rounds up to whole blocks, in 64 bits so that a size near the 32-bit limit does not wrap.
    uint64_t blocks =
        (static_cast<uint64_t>(imageSize) + DOWNLOAD_BLOCK_SIZE - 1) / DOWNLOAD_BLOCK_SIZE;
    // Per block: 35 packets of 34 bytes on the wire (packet and acknowledgement) and 4 more for the
    // result; 68 for hello, header and end.
    uint64_t bytes = blocks * 1194 + 68;
    // The cast drops the fraction: 100 blocks make 119468 bytes and 30.8 seconds, given as 30,
    // while a single block gives 0.
    return static_cast<int>(static_cast<double>(bytes) * 0.258 / 1000.0);
}
