#pragma once
// What a port needs of the objects attached to it: the instruments that take its
// sentences and the monitor window that shows its traffic. The instruments and the
// monitor live in higher layers and implement these.
#include <string>
#include <vector>

class ComPort;

class ComPortClient {
public:
    virtual ~ComPortClient() = default;
    // The fields of one framed sentence: field 0 is the address field with its
    // start character ("$GPGLL"); the "*hh" checksum is cut from the last field.
    virtual void handleSentence(const std::vector<std::string>& fields) = 0;
    // The port is being destroyed; the client must forget it.
    virtual void comPortClosing(ComPort* port) = 0;
    // The client's registry key, for log lines.
    virtual const std::string& getRegID() const = 0;
};

class ComPortMonitor {
public:
    virtual ~ComPortMonitor() = default;
    // Received text and marks (such as the checksum-error mark), as they come.
    virtual void appendText(const std::string& text) = 0;
    virtual void comPortClosing(ComPort* port) = 0;
};
