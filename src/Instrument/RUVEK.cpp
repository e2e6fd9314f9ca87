/*
 * Reads the three values of an RVK sentence, stores them with their arrival time and passes them
 * to the observers. handleSentence picks the sentence by the end of its address, parseRVK converts
 * it and setData publishes it. The age that getInputStatus rates counts from the last accepted
 * sentence.
 */
#include "Instrument/RUVEK.h"

#include "Exceptions/Logger.h"
#include "Utility/StringUtility.h"

#include <cmath>

RUVEK::RUVEK() : Instrument(instrumentRegistryKey("RUVEK")) {}

RUVEK::~RUVEK() { observers.clear(); }

void RUVEK::setData(const double& up, const double& down, const double& snr) {
    dataTick = zelvo::platform::clockMs();
    modulationUp = up;
    modulationDown = down;
    signalToNoise = snr;
    observers.forEach(
        [this](RUVEKObserver& o) { o.setRuVekValues(modulationUp, modulationDown, signalToNoise); });
}

int RUVEK::getInputStatus() {
    status = rateInputAge(dataTick, NoneAge, OldAge);
    return status;
}

void RUVEK::attachObserver(RUVEKObserver* observer) {
    if (observers.canAttach(observer)) observers.append(observer);
}

void RUVEK::detachObserver(RUVEKObserver* observer) { observers.detach(observer); }

void RUVEK::handleSentence(const std::vector<std::string>& fields) {
    if (!fields.empty() && endsWith(fields[0], "RVK")) parseRVK(fields);
}

void RUVEK::parseRVK(const std::vector<std::string>& fields) {
    if (fields.size() < 4) return;
    double values[3] = {0.0, 0.0, 0.0};
    // The values collect in a local array first, so a bad third field leaves the previous reading
    // whole instead of mixing old and new.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& field = fields[i + 1];
        const std::string text = trimChar(trimRightChar(field, '\r'), '\n');
        if (!stringToDouble(text, values[i]) || !std::isfinite(values[i])) {
            ZELVO_LOG("RUVEK::parseRVK", "error: could not parse double from string \"" + field + "\"");
            return;
        }
    }
    setData(values[0], values[1], values[2]);
}
