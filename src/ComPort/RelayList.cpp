/*
 * Keeps sentences and source ports in two parallel vectors, changed together so one index fits
 * both.
 */
#include "ComPort/RelayList.h"

RelayList* RelayList::getInstance() {
    static RelayList instance;
    return &instance;
}

void RelayList::add(const std::string& sentence, int sourcePortNo) {
    sentences.push_back(sentence);
    sources.push_back(sourcePortNo);
}

void RelayList::clear() {
    sentences.clear();
    sources.clear();
}
