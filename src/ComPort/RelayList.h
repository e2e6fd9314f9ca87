#pragma once
// The process-wide queue of received sentences waiting to be relayed. Every port
// adds the sentences whose id is in its relay mask, with its own port number; the
// kernel's relay step copies them into the output of every relaying port but the
// one each came from, and clears the queue.
#include <cstddef>
#include <string>
#include <vector>

class RelayList {
public:
    static RelayList* getInstance();

    // One sentence, with its line end, and the number of the port it came in on
    // (-1: none).
    void add(const std::string& sentence, int sourcePortNo = -1);
    // In arrival order.
    const std::vector<std::string>& getSentences() const { return sentences; }
    // The port the sentence at that place of the queue came in on.
    int getSourcePortNo(std::size_t index) const { return sources.at(index); }
    void clear();

private:
    RelayList() = default;
    std::vector<std::string> sentences;
    std::vector<int> sources;
};
