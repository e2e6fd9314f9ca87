/*
 * Turns IMP sentences into values in metres and hands them to observers. A sentence enters through
 * handleSentence, is checked and converted in parseIMP, and reaches the stored value and its time
 * only through setMeasurement. Since that call comes last, a rejected sentence changes neither the
 * value nor its age.
 */
#include "Instrument/PISensor.h"

#include "Exceptions/Logger.h"
#include "Instrument/EchoSounder.h"
#include "Utility/StringUtility.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
constexpr double FootMetres = 0.3048;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }
} // namespace

PISensor::PISensor() : Instrument(instrumentRegistryKey("PI Sensor")) {}

PISensor::~PISensor() { observers.clear(); }

void PISensor::setMeasurement(int measurementNo, const double& newValue) {
    measurementTick = zelvo::platform::clockMs();
    value = newValue;
    observers.forEach([this, measurementNo](PISensorObserver& o) { o.newMeasurement(measurementNo, value); });
}

int PISensor::getInputStatus() {
    // Passing the same limit twice leaves no range of ages for the old state.
    status = rateInputAge(measurementTick, NoneAge, NoneAge);
    return status;
}

void PISensor::attachObserver(PISensorObserver* observer) {
    if (!observers.canAttach(observer)) return;
    // Before the first sentence this hands over the initial 0.0.
    observer->newMeasurement(-1, value);
    observers.append(observer);
}

void PISensor::detachObserver(PISensorObserver* observer) { observers.detach(observer); }

void PISensor::handleSentence(const std::vector<std::string>& fields) {
    if (!fields.empty() && endsWith(fields[0], "IMP")) parseIMP(fields);
}

void PISensor::parseIMP(const std::vector<std::string>& fields) {
    if (fields.size() < 2 || fields[1] != "D1") return;
    // Ten fields make index 9, the highest one read below, valid.
    if (fields.size() < 10 || fields[4] != "S1") return;

    double measured = 0.0;
    if (!textToDouble(fields[9].c_str(), measured) || !std::isfinite(measured)) {
        ZELVO_LOG("PISensor::parseIMP", "error: could not parse double from string " + quoted(fields[9]));
        return;
    }
    const std::string& number = fields[7];
    if (!isAllDigits(number.c_str())) {
        ZELVO_LOG("PISensor::parseIMP", "error: could not parse measurement number from string " + quoted(number));
        return;
    }
    const long parsed = std::strtol(number.c_str(), nullptr, 10);
    // Where long is wider than int, "3000000000" becomes 2147483647 instead of wrapping in the
    // cast.
    const int measurementNo = parsed > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                       : static_cast<int>(parsed);

    const std::string& unit = fields[5];
    // Metres need no factor. Case matters here: 10 with "f" gives 3.048, while "F" takes the
    // fathom factor.
    if (unit == "M") {
    } else if (unit == "f") {
        measured *= FootMetres;
    } else if (unit == "F") {
        measured *= NmeaFathomMetres;
    } else if (unit == "P") {
        measured *= PUnitMetres;
    } else {
        ZELVO_LOG("PISensor::parseIMP", "error: could not find out what unit this is: " + quoted(unit));
        return;
    }
    setMeasurement(measurementNo, measured);
}
