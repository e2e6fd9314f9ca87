#include "ComPort/RelayList.h"

RelayList* RelayList::getInstance() {
    static RelayList instance;
    return &instance;
}

void RelayList::add(const std::string& sentence) { sentences.push_back(sentence); }

void RelayList::clear() { sentences.clear(); }
