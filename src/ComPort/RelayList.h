#pragma once
// The process-wide queue of received sentences waiting to be relayed. Every port
// adds the sentences whose id is in its relay mask; the kernel's relay step copies
// them into the output of every relaying port and clears the queue.
#include <string>
#include <vector>

class RelayList {
public:
    static RelayList* getInstance();

    // One sentence, with its line end.
    void add(const std::string& sentence);
    // In arrival order.
    const std::vector<std::string>& getSentences() const { return sentences; }
    void clear();

private:
    RelayList() = default;
    std::vector<std::string> sentences;
};
